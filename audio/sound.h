// The application's handle of a loaded sample.
#pragma once

#include "audio/gxtk_audio.h"

class c_Sound : public Object {
 public:
  explicit c_Sound(gxtkSample* s) : sample(s) {}
  gxtkSample* sample;
};

// MakeDataPath(path), then audioDevice->CreateSample; null on failure.
c_Sound* LoadSoundFile(const String& path);
