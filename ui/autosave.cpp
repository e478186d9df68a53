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
std::atomic<int> writerResult{0};  // 0 running or none, 1 written, -1 failed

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
  if (writerResult == -1) autosaved = false;  // tried again at the next due time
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
  writer = std::thread([name = RecoveryFileName(songFileName), bytes = SongBytes()] {
    // Linux gives each thread its own nice value: the writer yields to the
    // main thread on a busy machine.
    setpriority(PRIO_PROCESS, 0, 19);
    writerResult = WriteRecoveryBytes(name, bytes) ? 1 : -1;
  });
}

bool WriteRecoveryFile() {
  FinishAutosave();
  return WriteRecoveryBytes(RecoveryFileName(songFileName), SongBytes());
}
void OfferRecovery() {
  if (!UnsavedMarkerExists()) return;
  bool restore =
      AskOkCancel(u"KVTR", u"KVTR was closed with unsaved changes last time. Restore them?", false);
  if (StopRequested()) return;  // no answer: ask again at the next start
  if (restore) {
    for (const String& file : RecoveryFilesNewestFirst()) {
      if (!ReadSongFile(file, true)) {
        std::fprintf(stderr, "Recovery: skipped the damaged file %s\n", EncodeUtf8(file).c_str());
        continue;
      }
      songFileName = SongNameOfRecoveryFile(FileNameOf(file));
      MarkSongUnsaved();
      statusText = u"Recovered...";
      return;
    }
    std::fprintf(stderr, "Recovery: no readable recovery file in %s\n",
                 EncodeUtf8(AutosaveFolder()).c_str());
  }
  ClearUnsavedMarker();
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
