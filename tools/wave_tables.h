// Band-limited tables of the single-cycle waves for the sound settings,
// written beside each wave as "<name>.clean.wav" and "<name>.chip<K>.wav".
// They hold the same pitch as the wave (their rate over their frames per
// cycle is 4186 / 64), so a channel plays any of them in place of the wave
// at the same pitch:
//   clean  96 frames a cycle: harmonics 1 to 32 of the 64-frame cycle, the
//          smooth wave through its 64 samples and nothing above it;
//   chip   64 to 4096 frames a cycle in steps of 1.5 and 4/3 (the list
//          below, the same as audio/sound_quality.h's): the staircase a
//          wavetable chip plays (each sample held for 1/64 of the cycle),
//          its harmonics up to 0.35 of the table's rate. A note plays the
//          largest one its pitch lets OpenAL Soft's resampler pass at full
//          strength, so low notes keep hundreds of harmonics and high ones
//          still fold nothing back.
// Both play at 0.82 of the wave's level, room for the overshoot of their
// band-limited edges. Both leave the top of their own band empty, so OpenAL Soft's band-limited
// resampler plays them without folding anything back. Used by the asset
// generator.
#pragma once

#include <cstdint>
#include <vector>

constexpr double kPi = 3.14159265358979323846;

constexpr int kCleanCycleFrames = 96;
constexpr int kChipTableFrames[] = {64,  96,   128,  192,  256,  384, 512,
                                    768, 1024, 1536, 2048, 3072, 4096};

std::vector<int16_t> CleanTable(const std::vector<int16_t>& cycle);
// The chip table of `frames` frames a cycle.
std::vector<int16_t> ChipTable(const std::vector<int16_t>& cycle, int frames);
