// The sound setting: how a channel turns its waveform into the output.
//   clean    the band-limited wave (its ".clean.wav" table, see
//            tools/wave_tables.h) through OpenAL Soft's band-limited
//            resampler "bsinc24": harmonics 1 to 32 of the cycle and nothing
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

// The table file that stands in for the sample file `path` under `quality`
// ("ramp_64.wav" -> "ramp_64.clean.wav"); "" for classic or a path that
// does not end in ".wav".
String SoundQualityTablePath(const String& path, SoundQuality quality);

// The chip tables, by their frames a cycle (".chip<frames>.wav"), as
// tools/wave_tables.h makes them.
constexpr int kChipTableFrames[] = {64,  96,   128,  192,  256,  384, 512,
                                    768, 1024, 1536, 2048, 3072, 4096};
constexpr int kChipTables = sizeof(kChipTableFrames) / sizeof(kChipTableFrames[0]);
String ChipTablePath(const String& path, int i);
