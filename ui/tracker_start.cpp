#include "player/voice.h"
#include "shell/startup.h"
#include "song/song.h"
#include "ui/autosave.h"
#include "ui/sound_engine.h"

void InitTrackerGlobals() {
  InitSongGlobals();
  InitVoiceGlobals();
  InitEditorGlobals();
}

void CreateTracker() {
  new c_SoundEngine();
  SetCrashRescue(RescueUnsavedChanges);
}
