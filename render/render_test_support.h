// Fixtures of the render tests: small songs built in the song model (and
// saved as song files for the command line), and audio files read back
// through libsndfile with the measurements the tests make on them.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "song/song.h"
#include "song/song_text.h"

namespace render_test {

// A blank song of `positions` positions (all pattern 0) at `speed` ticks per row.
inline void BlankSong(int positions, int speed) {
  InitSongGlobals();
  BuildBlankSong();
  for (int& entry : orderList) entry = 0;
  songLengthRows = positions * kPatternRows;
  ticksPerRow = speed;
}

// Instrument i: waveform WAV, PWM and ENV; the other parameters 0.
inline void SetInstrument(int i, int wav, int pwm, int env) {
  const int values[8] = {wav, pwm, 0, 0, env, 0, 0, 0};
  for (int k = 0; k < 8; ++k) instrumentTable[i * 8 + k] = values[k];
}

// A cell of voice v at cell index `at`: note key (German layout, "y" is C),
// octave digit, volume digit and instrument digit.
inline void PutNote(int v, int at, char16_t key, int octave, int volume, int instrument) {
  static const char16_t kHex[] = u"0123456789abcdef";
  SetCell(noteTrack[v], at, key);
  SetCell(octaveTrack[v], at, static_cast<char16_t>(u'0' + octave));
  SetCell(volumeTrack[v], at, kHex[volume]);
  SetCell(instrumentTrack[v], at, kHex[instrument]);
}

// The song in memory as a song file at `path`.
inline void SaveSongFile(const std::string& path) {
  std::ofstream(path, std::ios::binary) << EncodeUtf8(BuildSongText());
}

// Frequency of the note shown as name n = 12 * octave digit + key index:
// "C-2" (n = 24) plays at 65.406 Hz.
inline double NoteHz(int n) { return 65.40639 * std::pow(2.0, (n - 24) / 12.0); }

struct AudioFile {
  int rate = 0;
  int channels = 0;
  int format = 0;
  std::vector<float> samples;  // interleaved
};

inline bool ReadAudioFile(const std::string& path, AudioFile* out) {
  SF_INFO info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return false;
  out->rate = info.samplerate;
  out->channels = info.channels;
  out->format = info.format;
  out->samples.assign(static_cast<size_t>(info.frames * info.channels), 0.0f);
  const sf_count_t got = sf_readf_float(file, out->samples.data(), info.frames);
  out->samples.resize(static_cast<size_t>(got * info.channels));
  sf_close(file);
  return true;
}

inline float Peak(const std::vector<float>& x) {
  float peak = 0;
  for (float s : x) peak = std::max(peak, std::fabs(s));
  return peak;
}

inline double Rms(const std::vector<float>& x) {
  double sum = 0;
  for (float s : x) sum += static_cast<double>(s) * s;
  return x.empty() ? 0 : std::sqrt(sum / static_cast<double>(x.size()));
}

// First frame at or after `from` whose sample is not 0 (x.size() if none).
inline size_t FirstSound(const std::vector<float>& x, size_t from) {
  while (from < x.size() && x[from] == 0.0f) ++from;
  return from;
}

// Frequency of x[begin, end) from the crossings of its mean: half the
// crossings between the first and the last, over the time between them.
inline double FrequencyHz(const std::vector<float>& x, size_t begin, size_t end, int rate) {
  double mean = 0;
  for (size_t i = begin; i < end; ++i) mean += x[i];
  mean /= static_cast<double>(end - begin);
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = begin + 1; i < end; ++i) {
    const double a = x[i - 1] - mean, b = x[i] - mean;
    if ((a < 0) == (b < 0)) continue;
    const double at = static_cast<double>(i - 1) + a / (a - b);
    if (first < 0) first = at;
    last = at;
    ++crossings;
  }
  if (crossings < 3) return 0;
  return (crossings - 1) / 2.0 / ((last - first) / rate);
}

}  // namespace render_test
