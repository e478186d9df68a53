// The tracker's process entry: the command line first (render, help,
// version, a song to open), then the shell's start-up with the tracker's
// globals and application object.
#include "render/command_line.h"
#include "shell/startup.h"
#include "ui/audio_export.h"
#include "ui/sound_engine.h"
#include "ui/spoken_tracker.h"

int main(int argc, char** argv) {
  const CommandLine line = RunCommandLine({argv + 1, argv + argc});
  if (!line.runTracker) return line.exitStatus;
  if (!PrepareTrackerFolders()) return 1;
  SetStartSong(line.songPath);
  SetStartSpeech(line.speech);
  return RunApplication(InitTrackerGlobals, CreateTracker);
}
