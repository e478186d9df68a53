/*
 * Sets up a recording of what OpenAL Soft plays and turns the resulting WAV file back into
 * samples. WriteCaptureConfig has to run before the recorded program opens its audio device.
 * ReadCapture and CapturedFrames both let ParseHeader find the format and the start of the
 * samples, then work out the number of frames from the file's length, so they can be called while
 * the file is still growing.
 */
#include "tests/e2e/wav_capture.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Little-endian, and the caller ensures that four bytes follow `at`. The uint8_t casts keep bytes
// from 0x80 up from being sign-extended: 44 AC 00 00 gives 0xAC44 = 44100.
uint32_t U32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

struct Layout {
  int format = 0, channels = 0, rate = 0, bits = 0;
  size_t dataStart = 0;
};

// Walks the chunks up to "data". Sizes of the data chunk are not trusted.
bool ParseHeader(const std::string& bytes, Layout& layout) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return false;
  size_t at = 12;
  bool haveFormat = false;
  while (at + 8 <= bytes.size()) {
    std::string id = bytes.substr(at, 4);
    uint32_t size = U32(bytes, at + 4);
    if (id == "fmt " && at + 8 + 16 <= bytes.size()) {
      layout.format = U16(bytes, at + 8);
      layout.channels = U16(bytes, at + 10);
      layout.rate = static_cast<int>(U32(bytes, at + 12));
      layout.bits = U16(bytes, at + 22);
      if (layout.format == 0xFFFE && size >= 40 && at + 8 + 26 <= bytes.size())
        layout.format = U16(bytes, at + 8 + 24);  // extensible: sub-format GUID starts with the tag
      haveFormat = true;
    } else if (id == "data") {
      layout.dataStart = at + 8;
      // A data chunk that comes before any "fmt " chunk is refused, since its samples could not be
      // interpreted.
      return haveFormat && layout.channels > 0;
    }
    // RIFF pads chunks to an even length without counting the pad byte: a body of 5 bytes advances
    // by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return false;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

bool WriteCaptureConfig(const std::string& configPath, const std::string& wavPath) {
  std::ofstream out(configPath);
  out << "[general]\n"
         "drivers = wave\n"
         "channels = mono\n"
         "sample-type = int16\n"
         "frequency = "
      << kCaptureRate
      << "\n"
         "resampler = point\n"
         "dither = false\n"
         "output-limiter = false\n"
         "[wave]\n"
         "file = "
      << wavPath << "\n";
  return static_cast<bool>(out);
}

bool ReadCapture(const std::string& wavPath, Capture& out) {
  std::string bytes = ReadAll(wavPath);
  Layout layout;
  if (!ParseHeader(bytes, layout)) return false;
  out.rate = layout.rate;
  out.channels = layout.channels;
  out.samples.clear();
  size_t frameBytes = static_cast<size_t>(layout.channels) * layout.bits / 8;
  if (frameBytes == 0) return false;
  // Cannot go below zero, because ParseHeader accepts a data chunk only when its 8-byte header
  // lies within the bytes. The division drops a frame that is only half written.
  size_t frames = (bytes.size() - layout.dataStart) / frameBytes;
  out.samples.reserve(frames);
  const char* p = bytes.data() + layout.dataStart;
  // Steps by whole frames and reads one value at the start of each, which picks the first channel.
  for (size_t i = 0; i < frames; ++i, p += frameBytes) {
    if (layout.format == 1 && layout.bits == 16) {
      int16_t v;
      std::memcpy(&v, p, 2);
      out.samples.push_back(v / 32768.0f);
    } else if (layout.format == 3 && layout.bits == 32) {
      float v;
      std::memcpy(&v, p, 4);
      out.samples.push_back(v);
    } else {
      return false;
    }
  }
  return true;
}

size_t CapturedFrames(const std::string& wavPath) {
  // The header alone and the file's size, taken at one moment: reading the
  // whole growing file would count frames written while it is being read.
  std::ifstream in(wavPath, std::ios::binary);
  std::string header(4096, '\0');
  in.read(&header[0], static_cast<std::streamsize>(header.size()));
  // A file shorter than 4096 bytes ends the read early; cutting the buffer to gcount() keeps the
  // zero filling from being parsed.
  header.resize(static_cast<size_t>(in.gcount()));
  Layout layout;
  struct stat info {};
  if (!ParseHeader(header, layout) || stat(wavPath.c_str(), &info) != 0) return 0;
  const size_t size = static_cast<size_t>(info.st_size);
  size_t frameBytes = static_cast<size_t>(layout.channels) * layout.bits / 8;
  return frameBytes && size > layout.dataStart ? (size - layout.dataStart) / frameBytes : 0;
}
