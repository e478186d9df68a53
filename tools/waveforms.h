// The tracker's seven looping waveforms, computed. Pitch convention: a
// playback rate of 1.0 sounds the note shown as "C-2" (65.406 Hz), so every
// 64-frame single cycle is stored at 64 x 65.406 = 4186 frames per second.
// Used by the asset generator, which writes each one as a WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kCycleFrames = 64;
constexpr int kCycleRate = 4186;
// Peak level of every wave. A voice plays up to two waves at a time (a
// ramp and the saw), whose sum reaches twice this level as the pulse width
// drifts to its narrowest, and four voices sound together: at volume "8"
// (channel gain below 1.0) they stay under 4 x 2 x 0.12 = 0.96 of full
// scale, so the output limiter is left alone and every volume digit up to
// "f" (gain 1.875) is louder than the one before.
constexpr double kPeak = 0.12 * 32767.0;

struct Waveform {
  std::string fileName;
  int sampleRate = 0;
  std::vector<int16_t> frames;
};

std::vector<Waveform> MakeWaveforms();
