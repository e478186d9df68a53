/*
 * Builds the whole file in memory, header first, then writes it in one go, replacing an existing
 * file.
 */
#include "tools/wav_file.h"

#include <fstream>

namespace {

// Shifts put the low byte first whatever the host's byte order: 4186 (0x105A) becomes 5A 10 00 00.
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

}  // namespace

bool WriteMonoWav16(const std::string& path, int sampleRate, const std::vector<int16_t>& frames) {
  const uint32_t dataBytes = static_cast<uint32_t>(frames.size() * 2);
  std::string out;
  out += "RIFF";
  // Counts all that follows this field: 100 frames are 200 data bytes, so 4 + 24 + 208 = 236.
  Put32(out, 4 + (8 + 16) + (8 + dataBytes));
  out += "WAVE";
  out += "fmt ";
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<uint32_t>(sampleRate));
  Put32(out, static_cast<uint32_t>(sampleRate) * 2);  // byte rate
  Put16(out, 2);                                      // block align
  Put16(out, 16);                                     // bits per sample
  out += "data";
  Put32(out, dataBytes);
  for (int16_t s : frames) Put16(out, static_cast<uint16_t>(s));
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}
