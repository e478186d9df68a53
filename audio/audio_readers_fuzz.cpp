// libFuzzer target: any bytes, read as a WAV file and as an Ogg Vorbis
// file, must neither crash nor touch memory outside the readers' buffers.
#include <cstdint>
#include <cstdio>

#include "audio/audio_readers.h"

// The decoder's own code is built into the fuzzer, instrumented like ours,
// so that its reads and writes of our block are checked too. Its shifts of
// negative values are not what this fuzzer looks for.
#pragma clang attribute push(__attribute__((no_sanitize("undefined"))), apply_to = function)
#include <stb_vorbis.h>
#pragma clang attribute pop

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return 0;
  DecodedAudio wav;
  if (ReadWavFile(file, wav) && wav.channels > 0 && wav.bytesPerSample > 0) {
    if (static_cast<size_t>(wav.length) * wav.channels * wav.bytesPerSample > wav.data.size())
      __builtin_trap();
  }
  std::rewind(file);
  DecodedAudio ogg;
  if (ReadOggFile(file, ogg)) {
    if (static_cast<size_t>(ogg.length) * ogg.channels * 2 != ogg.data.size()) __builtin_trap();
  }
  std::fclose(file);
  return 0;
}
