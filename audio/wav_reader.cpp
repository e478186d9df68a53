// The program's own RIFF/WAVE reader: the "fmt " chunk must come first and
// describe PCM; other chunks before "data" are skipped; data bytes are kept
// as stored.
#include <climits>
#include <cstdint>
#include <cstring>

#include "audio/audio_readers.h"

namespace {

bool ReadBytes(FILE* file, void* to, size_t count) {
  return std::fread(to, 1, count, file) == count;
}

bool ReadU16(FILE* file, uint32_t& value) {
  unsigned char b[2];
  if (!ReadBytes(file, b, 2)) return false;
  value = b[0] | (b[1] << 8);
  return true;
}

bool ReadU32(FILE* file, uint32_t& value) {
  unsigned char b[4];
  if (!ReadBytes(file, b, 4)) return false;
  value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return true;
}

bool ReadTag(FILE* file, const char* tag) {
  char b[4];
  return ReadBytes(file, b, 4) && std::memcmp(b, tag, 4) == 0;
}

// Reads and drops count bytes; false when the file ends first.
bool Skip(FILE* file, uint32_t count) {
  unsigned char scratch[4096];
  while (count > 0) {
    const size_t piece = count < sizeof scratch ? count : sizeof scratch;
    if (!ReadBytes(file, scratch, piece)) return false;
    count -= static_cast<uint32_t>(piece);
  }
  return true;
}

// Reads count bytes in pieces, so a size field that claims more than the
// file holds costs no more memory than the file itself.
bool ReadBlock(FILE* file, uint32_t count, std::vector<uint8_t>& block) {
  constexpr size_t kPiece = 1 << 16;
  block.clear();
  while (block.size() < count) {
    const size_t have = block.size();
    const size_t piece = count - have < kPiece ? count - have : kPiece;
    block.resize(have + piece);
    const size_t got = std::fread(block.data() + have, 1, piece, file);
    if (got != piece) {
      block.clear();
      block.shrink_to_fit();
      return false;
    }
  }
  return true;
}

}  // namespace

bool ReadWavFile(FILE* file, DecodedAudio& out) {
  uint32_t riffSize = 0;
  if (!ReadTag(file, "RIFF") || !ReadU32(file, riffSize) || !ReadTag(file, "WAVE")) return false;
  if (!ReadTag(file, "fmt ")) return false;

  uint32_t fmtSize = 0, formatTag = 0, channels = 0, sampleRate = 0;
  uint32_t byteRate = 0, blockAlign = 0, bitsPerSample = 0;
  if (!ReadU32(file, fmtSize)) return false;
  if (!ReadU16(file, formatTag) || formatTag != 1) return false;
  if (!ReadU16(file, channels) || !ReadU32(file, sampleRate)) return false;
  if (!ReadU32(file, byteRate) || !ReadU16(file, blockAlign)) return false;
  if (!ReadU16(file, bitsPerSample)) return false;
  if (fmtSize > 16 && !Skip(file, fmtSize - 16)) return false;
  const uint32_t bytesPerSample = bitsPerSample / 8;

  std::vector<uint8_t> data;
  for (;;) {
    char id[4];
    uint32_t size = 0;
    if (!ReadBytes(file, id, 4) || !ReadU32(file, size)) return false;
    if (std::memcmp(id, "data", 4) == 0) {
      if (ReadBlock(file, size, data)) break;
      continue;  // the file has ended; the next id read fails
    }
    if (!Skip(file, size)) return false;
    if (size % 2 == 1) Skip(file, 1);  // pad byte after an odd-sized chunk
  }

  const uint32_t frameBytes = channels * bytesPerSample;
  if (frameBytes == 0) return false;
  const uint32_t frames = static_cast<uint32_t>(data.size()) / frameBytes;
  if (frames > static_cast<uint32_t>(INT_MAX)) return false;

  out.data.swap(data);
  out.length = static_cast<int>(frames);
  out.channels = static_cast<int>(channels);
  out.bytesPerSample = static_cast<int>(bytesPerSample);
  out.sampleRate = static_cast<int>(sampleRate);
  return true;
}
