// What the tracker plays, as OpenAL Soft's wave backend records it: a config
// file that selects the backend with an exact output (mono, int16, point
// resampler, no dither, no limiter), and a lenient reader of the WAV file the
// backend writes at real-time pace (its header sizes are only final when the
// device is closed, which the tracker never does, so the data chunk is read
// up to the end of the file).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kCaptureRate = 44100;

// Writes an OpenAL Soft config that captures to `wavPath`; returns false
// when the config file cannot be written.
bool WriteCaptureConfig(const std::string& configPath, const std::string& wavPath);

struct Capture {
  int rate = 0;
  int channels = 0;
  std::vector<float> samples;  // first channel, -1..1
};

// Reads what is in the file now. False when there is no RIFF/fmt/data yet or
// the format is not 16-bit or float PCM.
bool ReadCapture(const std::string& wavPath, Capture& out);

// Frames in the file right now (0 when unreadable): the position in the
// capture that corresponds to "now", give or take the writer's buffering.
size_t CapturedFrames(const std::string& wavPath);
