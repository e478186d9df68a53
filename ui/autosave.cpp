#include "ui/autosave.h"

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "runtime/stop_request.h"
#include "song/song.h"
#include "song/song_file.h"
#include "song/song_snapshot.h"
#include "song/song_text.h"
#include "storage/dialogs.h"
#include "storage/recovery_files.h"
#include "storage/songs_folder.h"
#include "ui/unsaved_changes.h"

namespace {

int intervalUpdates = kAutosaveSeconds * 51;
int updatesSinceAutosave = 0;
SongSnapshot lastAutosaved;
bool autosaved = false;

// The file is written on a thread of its own, so a slow disk never holds up
// an update (and with it the sound). One write at a time; its result is
// collected by the main thread.
std::thread writer;
std::atomic<int> writerResult{0};   // 0 running or none, 1 written, -1 failed
std::string writerFile, writerWhy;  // of the last write; read once it is joined
// A failure is shown once ("Autosave failed!" and a message), and again only
// after a write has succeeded in between.
bool failureShown = false;

int AutosaveSeconds() {
  const char* text = std::getenv("KVTR_AUTOSAVE_SECONDS");
  int seconds = text ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : kAutosaveSeconds;
}

String FileNameOf(const String& path) { return path.substr(path.rfind(u'/') + 1); }

std::string SongBytes() { return EncodeUtf8(BuildSongText()); }

}  // namespace

void FinishAutosave() {
  if (!writer.joinable()) return;
  writer.join();
  if (writerResult == 1) failureShown = false;
  if (writerResult != -1) return;
  autosaved = false;  // tried again at the next due time
  if (failureShown) return;
  failureShown = true;
  statusText = u"Autosave failed!";
  ShowError(u"KVTR", u"Autosave failed: cannot write " + DecodeUtf8(writerFile) + u": " +
                         DecodeUtf8(writerWhy));
}

void ForgetRecovery() {
  FinishAutosave();
  ClearUnsavedMarker();
}

void StartAutosave(int updatesPerSecond) {
  FinishAutosave();
  intervalUpdates = AutosaveSeconds() * updatesPerSecond;
  updatesSinceAutosave = 0;
  autosaved = false;
  failureShown = false;
}

void AutosaveStep() {
  if (writer.joinable() && writerResult != 0) FinishAutosave();
  if (++updatesSinceAutosave < intervalUpdates) return;
  updatesSinceAutosave = 0;
  if (writer.joinable()) return;  // the last one is still being written
  if (!SongHasUnsavedChanges() || (autosaved && lastAutosaved.MatchesSong())) return;
  lastAutosaved.Take();
  autosaved = true;
  writerResult = 0;
  const String name = RecoveryFileName(songFileName);
  writerFile = EncodeUtf8(AutosaveFolder() + name);
  writer = std::thread([name, bytes = SongBytes()] {
    // Linux gives each thread its own nice value: the writer yields to the
    // main thread on a busy machine.
    setpriority(PRIO_PROCESS, 0, 19);
    writerResult = WriteRecoveryBytes(name, bytes, &writerWhy) ? 1 : -1;
  });
}

bool WriteRecoveryFile() {
  FinishAutosave();
  return WriteRecoveryBytes(RecoveryFileName(songFileName), SongBytes());
}
namespace {

// "the new song" or the song's file name, and when its changes were kept.
String OfferQuestion(const String& newestFile) {
  const String name = SongNameOfRecoveryFile(FileNameOf(newestFile));
  const String song = name.empty() ? String(u"the new song") : name;
  return u"KVTR ended with unsaved changes to " + song + u" (" +
         TimeOfRecoveryFile(FileNameOf(newestFile)) + u"). Restore them?";
}

// Loads the newest readable file of the offer; false when none can be read.
bool Restore(const RecoveryOffer& offer) {
  for (const String& file : offer.files) {
    std::string why;
    if (!ReadSongFile(file, true, &why)) {
      std::fprintf(stderr, "Recovery: skipped the damaged file %s (%s)\n", EncodeUtf8(file).c_str(),
                   why.c_str());
      continue;
    }
    songFileName = SongNameOfRecoveryFile(FileNameOf(file));
    outsideSongFile.clear();
    MarkSongUnsaved();
    statusText = u"Recovered...";
    // The changes are this tracker's now: kept under its own name at once,
    // so that they are offered again if this run is lost too.
    WriteRecoveryBytes(RecoveryFileName(songFileName), SongBytes());
    return true;
  }
  std::fprintf(stderr, "Recovery: no readable recovery file of %s in %s\n",
               EncodeUtf8(offer.owner).c_str(), EncodeUtf8(AutosaveFolder()).c_str());
  return false;
}

}  // namespace

void OfferRecovery() {
  FinishAutosave();
  ClaimRecoveryOwner();
  RemoveOldRecoveryFiles();
  // One question per tracker that ended with unsaved changes, the newest
  // first, until one is restored; the rest are offered at the next start.
  for (const RecoveryOffer& offer : RecoveryOffers()) {
    const bool restore = AskOkCancel(u"KVTR", OfferQuestion(offer.files.front()), false);
    if (StopRequested()) break;  // no answer: ask again at the next start
    // An offer whose files are all damaged is not asked about again either.
    const bool restored = restore && Restore(offer);
    ForgetRecoveryOffer(offer.owner);
    if (restored) break;
  }
  ReleaseRecoveryOffers();
}

void KeepUnsavedChanges() {
  if (!SongHasUnsavedChanges()) {
    ForgetRecovery();
    return;
  }
  WriteRecoveryFile();
}

void RescueUnsavedChanges() {
  // A forked child has no writer thread to wait for.
  if (SongHasUnsavedChanges()) WriteRecoveryBytes(RecoveryFileName(songFileName), SongBytes());
}
