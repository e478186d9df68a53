/*
 * Sets up the tracker's global state, sound engine and crash rescue, and checks the data files
 * before songs are copied.
 */
#include <cstdio>

#include "player/live_playback.h"
#include "shell/startup.h"
#include "song/song.h"
#include "storage/paths.h"
#include "storage/songs_folder.h"
#include "ui/autosave.h"
#include "ui/sound_engine.h"

void InitTrackerGlobals() {
  InitSongGlobals();
  ResetLivePlayer();
  InitEditorGlobals();
}

void CreateTracker() {
  new c_SoundEngine();
  SetCrashRescue(RescueUnsavedChanges);
}

bool PrepareTrackerFolders() {
  // Everything Create and the framework's default font load.
  std::vector<std::string> files = {"pithfont.png", "pith_font.png", "pithfont_umlauts.png",
                                    "button1.png"};
  for (const std::string& wave : WaveformFiles()) files.push_back(wave);
  // An empty result means no problem. Otherwise the text goes to stderr and false is returned
  // before either copy step has run.
  const std::string problem = DataFolderProblem(files);
  if (!problem.empty()) {
    std::fprintf(stderr, "kvtr: %s\n", problem.c_str());
    return false;
  }
  CopySongsFromOldPlace();
  CopyExampleSongs();
  return true;
}
