// Ogg Vorbis through stb_vorbis: decodes the whole stream into one growing
// block of interleaved 16-bit samples.
#include <cstring>

#include "audio/audio_readers.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

bool ReadOggFile(FILE* file, DecodedAudio& out) {
  int error = 0;
  stb_vorbis* vorbis = stb_vorbis_open_file(file, 0, &error, nullptr);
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
