// The seven waveform sounds and the WAV parameter's choice among them.
#include "player/voice.h"
#include "storage/paths.h"

// The order pairs each name with the field at the same index in Slots; a change here needs the
// same change there.
std::vector<std::string> WaveformFiles() {
  return {"ramp_64.wav", "ramp_b_64.wav", "ramp_c_64.wav", "saw_64.wav",
          "fx2b.wav",    "tri_64.wav",    "hnoise.wav"};
}

namespace {

// Points at the fields themselves, so one loop can fill or clear them; the pointers are valid only
// as long as `waves` is.
std::vector<c_Sound**> Slots(Waveforms& waves) {
  return {&waves.ramp, &waves.rampB, &waves.rampC, &waves.saw,
          &waves.fx2b, &waves.tri,   &waves.noise};
}

}  // namespace

Waveforms LoadWaveforms(gxtkAudio& device) {
  Waveforms waves;
  const std::vector<c_Sound**> slots = Slots(waves);
  const std::vector<std::string> files = WaveformFiles();
  for (size_t i = 0; i < files.size(); ++i) {
    // A file that yields no sample leaves its slot null, and the loop goes on with the others.
    gxtkSample* sample = device.CreateSample(MakeDataPath(FromLatin1(files[i])));
    *slots[i] = sample ? new c_Sound(sample) : nullptr;
  }
  return waves;
}

void FreeWaveforms(gxtkAudio& device, Waveforms& waves) {
  for (c_Sound** sound : Slots(waves)) {
    if (!*sound) continue;
    // The sample is reached through the sound, so it goes first.
    device.DestroySample((*sound)->sample);
    delete *sound;
    *sound = nullptr;
  }
}

bool SelectWaveforms(const Waveforms& waveforms, int wav, c_Sound*& primary, c_Sound*& partner) {
  // clang-format off
  switch (wav) {
    case 1: primary = waveforms.rampB; partner = waveforms.saw; return true;
    case 2: primary = waveforms.rampC; partner = waveforms.saw; return true;
    case 3: primary = waveforms.ramp; partner = waveforms.saw; return true;
    // The partner is set to null, not left alone, so a pair chosen earlier does not keep its saw.
    case 4: primary = waveforms.tri; partner = nullptr; return true;
    case 5: primary = waveforms.rampB; partner = nullptr; return true;
    case 6: primary = waveforms.fx2b; partner = nullptr; return true;
    case 7: primary = waveforms.noise; partner = nullptr; return true;
    default: return false;
  }
  // clang-format on
}
