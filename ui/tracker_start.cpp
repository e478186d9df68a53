#include "player/voice.h"
#include "song/song.h"
#include "ui/sound_engine.h"

void InitTrackerGlobals() {
  InitSongGlobals();
  InitVoiceGlobals();
  InitEditorGlobals();
}

void CreateTracker() { new c_SoundEngine(); }
