// Band-limited tables of the single-cycle waves, one per sound setting that
// needs one, written beside each wave as "<name>.clean.wav" and
// "<name>.chip.wav". They hold the same pitch as the wave (their rate over
// their frames per cycle is 4186 / 64), so a channel plays either in place
// of the wave at the same pitch:
//   clean  96 frames a cycle: harmonics 1 to 32 of the 64-frame cycle, the
//          smooth wave through its 64 samples and nothing above it;
//   chip   256 frames a cycle: the staircase a wavetable chip plays (each
//          sample held for 1/64 of the cycle), its harmonics up to 115.
// Both play at 0.82 of the wave's level, room for the overshoot of their
// band-limited edges. Both leave the top of their own band empty, so OpenAL Soft's band-limited
// resampler plays them without folding anything back. Used by the asset
// generator.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kCleanCycleFrames = 96;
constexpr int kChipCycleFrames = 256;
constexpr int kChipHighestHarmonic = 115;

std::vector<int16_t> CleanTable(const std::vector<int16_t>& cycle);
std::vector<int16_t> ChipTable(const std::vector<int16_t>& cycle);
