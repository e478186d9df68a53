// Helpers for the audio and player tests: one real OpenAL Soft device per
// test process (the null backend unless ALSOFT_DRIVERS says otherwise), and
// builders for small RIFF/WAVE files. Header only; not part of the program.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "audio/gxtk_audio.h"

// The process's audio device, opened on first use and closed at exit.
// Selects OpenAL Soft's null backend first when no backend was chosen,
// since the test machines have no sound card.
inline gxtkAudio* TestAudioDevice() {
  static const std::unique_ptr<gxtkAudio> device = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);
    return std::make_unique<gxtkAudio>();
  }();
  audioDevice = device.get();
  return device.get();
}

namespace wav {

inline std::string Le16(uint32_t v) {
  return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}

inline std::string Le32(uint32_t v) { return Le16(v & 0xffff) + Le16(v >> 16); }

// id, size field and payload; the size field defaults to the payload's size.
// An odd-sized payload gets its pad byte unless pad is false.
inline std::string Chunk(const std::string& id, const std::string& payload, bool pad = true) {
  std::string chunk = id + Le32(static_cast<uint32_t>(payload.size())) + payload;
  if (pad && payload.size() % 2 == 1) chunk += '\0';
  return chunk;
}

inline std::string ChunkClaiming(const std::string& id, uint32_t size, const std::string& payload) {
  return id + Le32(size) + payload;
}

inline std::string Fmt(uint32_t formatTag, uint32_t channels, uint32_t rate, uint32_t bits,
                       const std::string& extra = "") {
  const uint32_t align = channels * (bits / 8);
  return Chunk("fmt ", Le16(formatTag) + Le16(channels) + Le32(rate) + Le32(rate * align) +
                           Le16(align) + Le16(bits) + extra);
}

inline std::string Riff(const std::string& chunks) {
  return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// 16-bit mono samples as little-endian bytes.
inline std::string Pcm16(const int16_t* samples, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += Le16(static_cast<uint16_t>(samples[i]));
  return bytes;
}

// One cycle of a sine over 64 frames at 4186 frames per second, so that a
// playback rate of 1.0 sounds at 65.41 Hz like the tracker's waveforms. The
// phase is offset by half a frame, so no sample is exactly 0.
inline std::string SingleCycleWav(double amplitude = 20000) {
  int16_t samples[64];
  for (int i = 0; i < 64; ++i) {
    samples[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * (i + 0.5) / 64)));
  }
  return Riff(Fmt(1, 1, 4186, 16) + Chunk("data", Pcm16(samples, 64)));
}

}  // namespace wav
