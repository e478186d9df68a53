// The tracker's process entry: the shell's start-up with the tracker's
// globals and application object.
#include "player/voice.h"
#include "shell/startup.h"
#include "song/song.h"
#include "ui/sound_engine.h"

namespace {

void InitTrackerGlobals() {
  InitSongGlobals();
  InitVoiceGlobals();
  InitEditorGlobals();
}

void CreateTracker() { new c_SoundEngine(); }

}  // namespace

int main() { return RunApplication(InitTrackerGlobals, CreateTracker); }
