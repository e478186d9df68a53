#include "tools/waveforms.h"

#include <cmath>

#include "tools/wave_tables.h"

namespace {

int16_t Level(double v) { return static_cast<int16_t>(std::lround(v * kPeak)); }

double Frac(double u) { return u - std::floor(u); }

// Sampled at the middle of each frame so that a rising and a falling saw
// sum to exactly two levels (see RampWave).
double FramePhase(int i) { return (i + 0.5) / kCycleFrames; }

// Shifts the wave by its mean, rounded to a whole level: what is left is
// under one level, far below -90 dBFS. A wave that is not centred puts a
// constant offset into the mix, which clicks when a note starts and stops
// and takes headroom from every voice.
std::vector<int16_t> WithoutOffset(std::vector<int16_t> f) {
  long long sum = 0;
  for (int16_t s : f) sum += s;
  const long offset = std::lround(static_cast<double>(sum) / static_cast<double>(f.size()));
  for (int16_t& s : f) s = static_cast<int16_t>(s - offset);
  return f;
}

std::vector<int16_t> SawWave() {
  std::vector<int16_t> f;
  for (int i = 0; i < kCycleFrames; ++i) f.push_back(Level(1.0 - 2.0 * FramePhase(i)));
  return f;
}

// A rising saw started `phase` of a cycle ahead of the falling saw. The sum
// of r(u) = 2 frac(u + phase) - 1 and s(u) = 1 - 2u (u in [0, 1)) is
// 2 (frac(u + phase) - u): it stays at 2 phase while u < 1 - phase and drops
// to 2 phase - 2 for the last `phase` of the cycle. So the pair plays a pulse
// whose narrow part is `phase` of the cycle long, and the partner's small
// detune then slides that width over time.
std::vector<int16_t> RampWave(double phase) {
  std::vector<int16_t> f;
  for (int i = 0; i < kCycleFrames; ++i)
    f.push_back(Level(2.0 * Frac(FramePhase(i) + phase) - 1.0));
  return f;
}

std::vector<int16_t> TriangleWave() {
  std::vector<int16_t> f;
  for (int i = 0; i < kCycleFrames; ++i) {
    double u = static_cast<double>(i) / kCycleFrames;
    double v = u < 0.25 ? 4.0 * u : u < 0.75 ? 2.0 - 4.0 * u : 4.0 * u - 4.0;
    f.push_back(Level(v));
  }
  return f;
}

// The effect wave: a sine running 2.7 times per cycle and cut off at the
// cycle's end (the sound of a hard-synced oscillator), leaning down over the
// cycle and quantised to 16 levels for a gritty chip edge. The lean and the
// uneven number of sine cycles leave it off centre, so it is centred again.
std::vector<int16_t> EffectWave() {
  std::vector<int16_t> f;
  for (int i = 0; i < kCycleFrames; ++i) {
    double u = static_cast<double>(i) / kCycleFrames;
    double v = std::sin(2.0 * kPi * 2.7 * u) * (1.0 - 0.45 * u);
    f.push_back(Level(std::round(v * 7.5) / 7.5));
  }
  return WithoutOffset(f);
}

// White noise from a fixed-seed xorshift generator, so every build writes the
// same file. 16384 frames at four times the cycle rate loop about once a
// second: long enough not to be heard as a pitch, and a "C-2" noise note is
// already a full-band hiss (lower notes darken it). A random run's mean is
// not quite zero, so it is centred.
std::vector<int16_t> NoiseWave() {
  uint32_t state = 0x2545F491u;
  std::vector<int16_t> f;
  for (int i = 0; i < 16384; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    f.push_back(Level(state / 2147483647.5 - 1.0));
  }
  return WithoutOffset(f);
}

}  // namespace

std::vector<Waveform> MakeWaveforms() {
  std::vector<Waveform> waves = {
      // With saw_64 the three ramps start as pulses of 50 %, 25 % and 12.5 %.
      {"ramp_64.wav", kCycleRate, RampWave(0.5)},     {"ramp_b_64.wav", kCycleRate, RampWave(0.25)},
      {"ramp_c_64.wav", kCycleRate, RampWave(0.125)}, {"saw_64.wav", kCycleRate, SawWave()},
      {"fx2b.wav", kCycleRate, EffectWave()},         {"tri_64.wav", kCycleRate, TriangleWave()},
      {"hnoise.wav", 4 * kCycleRate, NoiseWave()},
  };
  // The tables of the sound settings for every single-cycle wave (the noise
  // is no cycle and has none).
  const size_t cycles = waves.size() - 1;
  for (size_t i = 0; i < cycles; ++i) {
    const std::string stem = waves[i].fileName.substr(0, waves[i].fileName.size() - 4);
    for (int harmonics : kCleanHarmonics) {
      const int frames = CleanTableFrames(harmonics);
      waves.push_back({stem + ".clean" + std::to_string(harmonics) + ".wav",
                       kCycleRate * frames / kCycleFrames, CleanTable(waves[i].frames, harmonics)});
    }
    for (int frames : kChipTableFrames) {
      waves.push_back({stem + ".chip" + std::to_string(frames) + ".wav",
                       kCycleRate * frames / kCycleFrames, ChipTable(waves[i].frames, frames)});
    }
  }
  return waves;
}
