// Ogg Vorbis through stb_vorbis: decodes the whole stream into one growing
// block of interleaved 16-bit samples.
#include <cstdint>
#include <cstring>
#include <memory>

#include "audio/audio_readers.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace {

uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Assembles packet number `wanted` (0 = identification header) from the Ogg
// pages at the start of the file, in file order as the decoder reads them.
bool ReadPacket(FILE* file, int wanted, std::vector<uint8_t>& packet) {
  int index = 0;
  for (;;) {
    uint8_t header[27];
    if (std::fread(header, 1, 27, file) != 27 || std::memcmp(header, "OggS", 4) != 0) return false;
    uint8_t lacing[255];
    const int segments = header[26];
    if (std::fread(lacing, 1, segments, file) != static_cast<size_t>(segments)) return false;
    for (int s = 0; s < segments; ++s) {
      if (index == wanted) {
        const size_t have = packet.size();
        packet.resize(have + lacing[s]);
        if (std::fread(packet.data() + have, 1, lacing[s], file) != lacing[s]) return false;
        if (lacing[s] < 255) return true;
      } else {
        if (std::fseek(file, lacing[s], SEEK_CUR) != 0) return false;
        if (lacing[s] < 255) ++index;
      }
    }
  }
}

// The decoder trusts the length fields of the comment header: lengths that
// run past the packet make it allocate absurd sizes and, when that fails,
// free pointers it never set. Such a file is refused before it gets there.
bool CommentHeaderFits(FILE* file) {
  const long start = std::ftell(file);
  std::vector<uint8_t> packet;
  const bool read = ReadPacket(file, 1, packet);
  std::fseek(file, start, SEEK_SET);
  if (!read) return false;

  const uint64_t size = packet.size();
  uint64_t at = 7;  // packet type and "vorbis"
  auto field = [&](uint32_t& value) {
    if (at + 4 > size) return false;
    value = Le32(packet.data() + at);
    at += 4;
    return true;
  };
  uint32_t vendor = 0, count = 0;
  if (!field(vendor) || at + vendor > size) return false;
  at += vendor;
  if (!field(count) || count > (size - at) / 4) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    if (!field(length) || at + length > size) return false;
    at += length;
  }
  return true;
}

// The decoder's own allocations come from one arena that we own: corrupt
// headers can then neither make it ask the heap for absurd sizes nor leak or
// free blocks on their failure paths. Real files need a few hundred KB; the
// arena grows by doubling while the decoder reports it too small.
constexpr int kFirstArena = 1 << 20;
constexpr int kLargestArena = 16 << 20;

}  // namespace

bool ReadOggFile(FILE* file, DecodedAudio& out) {
  if (!CommentHeaderFits(file)) return false;
  const long start = std::ftell(file);
  std::unique_ptr<char[]> arena;
  stb_vorbis* vorbis = nullptr;
  for (int size = kFirstArena; size <= kLargestArena && !vorbis; size *= 2) {
    arena.reset(new char[static_cast<size_t>(size)]);
    const stb_vorbis_alloc alloc = {arena.get(), size};
    int error = 0;
    std::fseek(file, start, SEEK_SET);
    vorbis = stb_vorbis_open_file(file, 0, &error, &alloc);
    if (!vorbis && error != VORBIS_outofmem) return false;
  }
  if (!vorbis) return false;
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
  const int channels = info.channels;
  if (channels <= 0) {
    stb_vorbis_close(vorbis);
    return false;
  }

  // Room for 4096 more frames is kept free before every decode call.
  const size_t reserve = static_cast<size_t>(channels) * 4096;
  std::vector<short> block(reserve);
  size_t fill = 0;
  long long total = 0;
  for (;;) {
    const int frames = stb_vorbis_get_samples_short_interleaved(
        vorbis, channels, block.data() + fill, static_cast<int>(block.size() - fill));
    if (frames <= 0) break;
    fill += static_cast<size_t>(frames) * channels;
    total += frames;
    if (fill + reserve > block.size()) block.resize(block.size() * 2);
  }
  stb_vorbis_close(vorbis);

  out.data.resize(fill * sizeof(short));
  if (fill > 0) std::memcpy(out.data.data(), block.data(), out.data.size());
  out.length = static_cast<int>(total);
  out.channels = channels;
  out.bytesPerSample = 2;
  out.sampleRate = static_cast<int>(info.sample_rate);
  return true;
}
