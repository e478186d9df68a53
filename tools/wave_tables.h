// Band-limited tables of the single-cycle waves for the sound settings,
// written beside each wave as "<name>.clean<H>.wav" and "<name>.chip<K>.wav".
// They hold the same pitch as the wave (their rate over their frames per
// cycle is 4186 / 64), so a channel plays any of them in place of the wave
// at the same pitch:
//   clean  harmonics 1 to H of the 64-frame cycle (H = 32: the smooth wave
//          through its 64 samples and nothing above it; the smaller H, the
//          list below, the same as audio/sound_quality.h's, for notes whose
//          32nd harmonic would pass half the output rate). Each is sampled
//          kCleanOversampling times per harmonic (at least kCleanMinFrames
//          frames a cycle), so OpenAL Soft's linear resampler, as cheap as
//          the classic sound's, leaves its images at -70 dB or lower at any
//          pitch (they depend on the frames per harmonic alone); the
//          harmonics are raised by what linear interpolation takes from
//          them (sinc^2 of the harmonic over the frames a cycle, the same at
//          every pitch), so they sound at their true level;
//   chip   64 to 4096 frames a cycle in steps of 1.5 and 4/3 (the list
//          below, the same as audio/sound_quality.h's): the staircase a
//          wavetable chip plays (each sample held for 1/64 of the cycle),
//          its harmonics up to 0.35 of the table's rate. A note plays the
//          largest one its pitch lets OpenAL Soft's resampler pass at full
//          strength, so low notes keep hundreds of harmonics and high ones
//          still fold nothing back: the top of each table's own band is
//          left empty for OpenAL Soft's band-limited resampler.
// Both play at 0.82 of the wave's level, room for the overshoot of their
// band-limited edges. Used by the asset generator.
#pragma once

#include <cstdint>
#include <vector>

constexpr double kPi = 3.14159265358979323846;

// The highest harmonic of each clean table. A note takes the first whose
// highest harmonic stays below 21 kHz, so with (next + 1) / previous at
// 16 / 21 or more that table holds every harmonic below 16 kHz.
constexpr int kCleanHarmonics[] = {32, 24, 18, 13, 10, 7, 5, 4, 3, 2, 1};
constexpr int kCleanOversampling = 32;
constexpr int kCleanMinFrames = 256;
// Frames a cycle of the clean table with `harmonics` harmonics.
constexpr int CleanTableFrames(int harmonics) {
  return harmonics * kCleanOversampling > kCleanMinFrames ? harmonics * kCleanOversampling
                                                          : kCleanMinFrames;
}
constexpr int kChipTableFrames[] = {64,  96,   128,  192,  256,  384, 512,
                                    768, 1024, 1536, 2048, 3072, 4096};

// The clean table with harmonics 1 to `harmonics`.
std::vector<int16_t> CleanTable(const std::vector<int16_t>& cycle, int harmonics);
// The chip table of `frames` frames a cycle.
std::vector<int16_t> ChipTable(const std::vector<int16_t>& cycle, int frames);
