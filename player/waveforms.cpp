// The seven waveform sounds and the WAV parameter's choice among them.
#include "player/voice.h"

Waveforms waveforms;

void LoadWaveforms() {
  waveforms.ramp = LoadSoundFile(u"ramp_64.wav");
  waveforms.rampB = LoadSoundFile(u"ramp_b_64.wav");
  waveforms.rampC = LoadSoundFile(u"ramp_c_64.wav");
  waveforms.saw = LoadSoundFile(u"saw_64.wav");
  waveforms.fx2b = LoadSoundFile(u"fx2b.wav");
  waveforms.tri = LoadSoundFile(u"tri_64.wav");
  waveforms.noise = LoadSoundFile(u"hnoise.wav");
}

bool SelectWaveforms(int wav, c_Sound*& primary, c_Sound*& partner) {
  // clang-format off
  switch (wav) {
    case 1: primary = waveforms.rampB; partner = waveforms.saw; return true;
    case 2: primary = waveforms.rampC; partner = waveforms.saw; return true;
    case 3: primary = waveforms.ramp; partner = waveforms.saw; return true;
    case 4: primary = waveforms.tri; partner = nullptr; return true;
    case 5: primary = waveforms.rampB; partner = nullptr; return true;
    case 6: primary = waveforms.fx2b; partner = nullptr; return true;
    case 7: primary = waveforms.noise; partner = nullptr; return true;
    default: return false;
  }
  // clang-format on
}
