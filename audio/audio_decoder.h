// Decoding audio files into interleaved PCM: the program's own RIFF/WAVE
// reader for ".wav" and stb_vorbis for ".ogg".
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/text.h"

struct DecodedAudio {
  std::vector<uint8_t> data;  // interleaved samples
  int length = 0;             // frames
  int channels = 0;
  int bytesPerSample = 0;
  int sampleRate = 0;
};

// false when the file is missing, its ending is neither ".wav" nor ".ogg"
// (any case), or the reader refuses it.
bool DecodeAudioFile(const String& path, DecodedAudio& out);
