// The sound setting: how a channel turns its waveform into the output.
//   clean    the band-limited wave (its ".clean<H>.wav" tables, see
//            tools/wave_tables.h), oversampled so far that OpenAL Soft's
//            linear resampler, as cheap as classic's, adds nothing
//            above -70 dB: harmonics 1 to 32 of the cycle (fewer for notes
//            whose 32nd would pass half the output rate) and nothing
//            folded back, at every pitch;
//   chip     the staircase a wavetable chip plays (the ".chip.wav" table)
//            through the same resampler: its sharp edges without aliasing;
//   classic  the 64-frame wave through the device's default resampler, as
//            the tracker always sounded.
// Samples without a table (the noise) play their own frames through the
// setting's resampler. A channel takes the setting when it starts, so a
// change is heard from the next note on; live playback, the note preview
// and every render follow the one process-wide setting. Main thread.
#pragma once

#include <string>

#include "runtime/text.h"

enum class SoundQuality { kClean, kChip, kClassic };

constexpr SoundQuality kDefaultSoundQuality = SoundQuality::kClean;

// "clean", "chip", "classic".
const char* SoundQualityName(SoundQuality quality);
bool ParseSoundQuality(const std::string& name, SoundQuality* quality);
// clean -> chip -> classic -> clean.
SoundQuality NextSoundQuality(SoundQuality quality);

SoundQuality CurrentSoundQuality();
void SetSoundQuality(SoundQuality quality);

// The clean tables, by the highest harmonic they hold (".clean<H>.wav"), as
// tools/wave_tables.h makes them: a note plays the first whose highest
// harmonic stays below kCleanTopShare of the output rate.
constexpr int kCleanHarmonics[] = {32, 24, 18, 13, 10, 7, 5, 4, 3, 2, 1};
constexpr int kCleanTables = sizeof(kCleanHarmonics) / sizeof(kCleanHarmonics[0]);
// 21 kHz at 44.1 kHz: a note may still rise by 5 % (vibrato, a slide's
// first ticks) before its highest harmonic folds back.
constexpr double kCleanTopShare = 21000.0 / 44100.0;
// "ramp_64.wav", 0 -> "ramp_64.clean32.wav"; "" for a path that does not
// end in ".wav".
String CleanTablePath(const String& path, int i);

// The chip tables, by their frames a cycle (".chip<frames>.wav"), as
// tools/wave_tables.h makes them.
constexpr int kChipTableFrames[] = {64,  96,   128,  192,  256,  384, 512,
                                    768, 1024, 1536, 2048, 3072, 4096};
constexpr int kChipTables = sizeof(kChipTableFrames) / sizeof(kChipTableFrames[0]);
// "ramp_64.wav", 0 -> "ramp_64.chip64.wav"; "" as above.
String ChipTablePath(const String& path, int i);
