#include "ui/autosave.h"

#include <errno.h>
#include <string.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/stop_request.h"
#include "song/song.h"
#include "song/song_file.h"
#include "song/song_snapshot.h"
#include "storage/dialogs.h"
#include "storage/recovery_files.h"
#include "storage/songs_folder.h"
#include "ui/unsaved_changes.h"

namespace {

int intervalUpdates = kAutosaveSeconds * 51;
int updatesSinceAutosave = 0;
SongSnapshot lastAutosaved;
bool autosaved = false;

int AutosaveSeconds() {
  const char* text = std::getenv("KVTR_AUTOSAVE_SECONDS");
  int seconds = text ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : kAutosaveSeconds;
}

String FileNameOf(const String& path) { return path.substr(path.rfind(u'/') + 1); }

}  // namespace

void StartAutosave(int updatesPerSecond) {
  intervalUpdates = AutosaveSeconds() * updatesPerSecond;
  updatesSinceAutosave = 0;
  autosaved = false;
}

void AutosaveStep() {
  if (++updatesSinceAutosave < intervalUpdates) return;
  updatesSinceAutosave = 0;
  if (!SongHasUnsavedChanges() || (autosaved && lastAutosaved.MatchesSong())) return;
  if (!WriteRecoveryFile()) return;
  lastAutosaved.Take();
  autosaved = true;
}

bool WriteRecoveryFile() {
  if (!PrepareAutosaveFolder()) return false;
  const String path = AutosaveFolder() + RecoveryFileName(songFileName);
  if (!WriteSongCopy(path)) {
    std::fprintf(stderr, "Autosave failed: cannot write %s (%s)\n", EncodeUtf8(path).c_str(),
                 strerror(errno));
    return false;
  }
  if (!SetUnsavedMarker())
    std::fprintf(stderr, "Autosave: cannot mark %s for recovery at the next start\n",
                 EncodeUtf8(AutosaveFolder()).c_str());
  PruneRecoveryFiles(kRecoveryFilesKept);
  return true;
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
    ClearUnsavedMarker();
    return;
  }
  WriteRecoveryFile();
}

void RescueUnsavedChanges() {
  if (SongHasUnsavedChanges()) WriteRecoveryFile();
}
