// Writes 16-bit mono PCM WAV files in the plain layout the program's own WAV
// reader expects: "RIFF", "WAVE", a 16-byte "fmt " chunk (format 1) first,
// then the "data" chunk. Used by the asset generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool WriteMonoWav16(const std::string& path, int sampleRate, const std::vector<int16_t>& frames);
