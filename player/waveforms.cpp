// The seven waveform sounds and the WAV parameter's choice among them.
#include "player/voice.h"

Waveforms waveforms;

std::vector<std::string> WaveformFiles() {
  return {"ramp_64.wav", "ramp_b_64.wav", "ramp_c_64.wav", "saw_64.wav",
          "fx2b.wav",    "tri_64.wav",    "hnoise.wav"};
}

void LoadWaveforms() {
  c_Sound** const slots[] = {&waveforms.ramp, &waveforms.rampB, &waveforms.rampC, &waveforms.saw,
                             &waveforms.fx2b, &waveforms.tri,   &waveforms.noise};
  const std::vector<std::string> files = WaveformFiles();
  for (size_t i = 0; i < files.size(); ++i) *slots[i] = LoadSoundFile(FromLatin1(files[i]));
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
