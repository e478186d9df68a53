/*
 * Turns the song into an audio file a slice at a time, with runningExport as the state: null means
 * idle. UpdateAudioExport starts an export on F4 or steps the running one, and an export that ends
 * or cannot start goes through Finish, which drops that pointer and sets the status. The start
 * song is separate: SetStartSong stores a path and OpenStartSong uses it up, so the path must be
 * set first.
 */
#include "ui/audio_export.h"

#include <cstdio>
#include <memory>

#include "player/live_playback.h"
#include "render/song_export.h"
#include "runtime/runtime_error.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "song/song_path.h"
#include "storage/dialogs.h"
#include "storage/songs_folder.h"
#include "ui/controls.h"

namespace {

// Rendering time per update: the rest of the 19.6 ms goes to drawing.
constexpr auto kBudgetPerUpdate = std::chrono::milliseconds(8);

std::unique_ptr<SongExport> runningExport;
std::string startSong;

// The song's file name with ".wav" in place of its ending.
String ProposedFileName() {
  String name = songFileName.empty() ? String(u"song") : songFileName;
  const size_t slash = name.rfind(u'/');
  if (slash != String::npos) name = name.substr(slash + 1);
  // Only the last ending goes, so "tune.v2.abc" becomes "tune.v2.wav". A dot at position 0 belongs
  // to the name and stays.
  const size_t dot = name.rfind(u'.');
  if (dot != String::npos && dot > 0) name = name.substr(0, dot);
  return name + u".wav";
}

// Adds ".wav" to a chosen name without an ending of its own.
std::string WithEnding(std::string path) {
  // Looks for a dot after the last slash only, so "v1.2/tune" still gets its ".wav".
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.find('.') == std::string::npos) path += ".wav";
  return path;
}

void StopPlayback() {
  StopAllVoices();
  // Editing mode stays on: only kPlaying falls back to standby and row 0.
  if (transportState != kPlaying) return;
  transportState = kStandby;
  currentRow = 0;
}

void Finish(const String& status) {
  runningExport.reset();
  statusText = status;
}

void StartExport() {
  StopPlayback();
  const String chosen = ChooseFile(u"Export the Song to an Audio File", u"Audio:wav,flac,ogg,mp3",
                                   true, MadeSongsFolder() + ProposedFileName());
  // With no file chosen nothing starts and the status line stays, though playback has already
  // stopped.
  if (chosen.empty()) return;
  ExportRequest request;
  request.target = WithEnding(EncodeUtf8(chosen));
  std::string error;
  runningExport = SongExport::Start(request, &error);
  if (!runningExport) {
    PrintLine("Export failed: " + error);
    Finish(u"Export Failed!");
    return;
  }
  statusText = u"Exporting 00%";
}

void StepExport() {
  if (KeyHit(KeyEscape)) {
    Finish(u"Export Failed!");
    return;
  }
  // True means there is more to render. False covers both success and failure, so error() has to
  // be checked before "Exported..." is shown.
  if (runningExport->Step(kBudgetPerUpdate)) {
    char status[32];
    std::snprintf(status, sizeof status, "Exporting %02d%%",
                  static_cast<int>(runningExport->progress() * 100));
    statusText = FromLatin1(status);
    return;
  }
  if (!runningExport->error().empty()) {
    PrintLine("Export failed: " + runningExport->error());
    Finish(u"Export Failed!");
    return;
  }
  Finish(u"Exported...");
}

}  // namespace

bool AudioExportRunning() { return runningExport != nullptr; }

bool UpdateAudioExport() {
  if (runningExport) {
    StepExport();
    return true;
  }
  if (!KeyHit(KeyF4)) return false;
  StartExport();
  return true;
}

void SetStartSong(const std::string& path) { startSong = path; }

void OpenStartSong() {
  if (startSong.empty()) return;
  std::string reason;
  if (LoadSongFile(startSong, &reason)) {
    songFileName = DecodeUtf8(FileNameOfPath(startSong));
    statusText = u"File Loaded...";
  } else {
    PrintLine("Cannot load " + startSong + ": " + reason);
    statusText = u"Loading Failed!";
  }
  startSong.clear();
}
