// Loudness of a mono render by EBU R128 (libebur128): integrated loudness
// in LUFS and true peak in dBTP, the one channel measured as one channel
// (not as dual mono), and the true peak of every short block. The export job feeds the mix through
// it on a first pass and derives the gain that every written file then gets. Main thread; owns its
// libebur128 state.
#pragma once

#include <ebur128.h>

#include <cmath>
#include <memory>
#include <vector>

class LoudnessMeter {
 public:
  // Null when libebur128 refuses the rate.
  static std::unique_ptr<LoudnessMeter> Create(int rate);
  ~LoudnessMeter();
  LoudnessMeter(const LoudnessMeter&) = delete;
  LoudnessMeter& operator=(const LoudnessMeter&) = delete;

  void Add(const float* frames, int count);
  // After the last frames: measures the last, partial block.
  void Finish();
  // The true peak (linear) of every block of kPeakBlockFrames frames added
  // (the last one partial after Finish): what a limiter needs to know.
  static constexpr int kPeakBlockFrames = 64;
  const std::vector<float>& BlockPeaks() const { return blockPeaks_; }
  // After Finish; -inf for silence.
  double IntegratedLufs() const;
  // -inf for silence.
  double TruePeakDbtp() const;

 private:
  LoudnessMeter() = default;
  void AddBlock(const float* frames, int count);

  ebur128_state* state_ = nullptr;
  std::vector<float> blockPeaks_;
  std::vector<float> partial_;  // frames of the block not yet complete
};

// The gain in dB that brings `lufs` to `targetLufs` without lifting the
// true peak above `ceilingDbtp` (less 0.02 dB, room for the rounding of
// 16-bit samples); 0 for silence.
double NormalizingGainDb(double lufs, double truePeakDbtp, double targetLufs, double ceilingDbtp);

inline float GainFactor(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }
