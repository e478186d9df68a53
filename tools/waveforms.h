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
// Peak level of every wave, below full scale: up to eight channels add up
// and channel gains reach 1.875.
constexpr double kPeak = 0.7 * 32767.0;

struct Waveform {
  std::string fileName;
  int sampleRate = 0;
  std::vector<int16_t> frames;
};

std::vector<Waveform> MakeWaveforms();
