// The gain a normalised export applies, frame by frame: one fixed gain, and
// where that gain would lift the true peak above the ceiling, a smooth
// look-ahead limiter that dips just enough (the dip starts 5 ms before the
// peak and recovers over about 50 ms). It is worked out once from the mix's
// block peaks (loudness.h) and then applied alike to the mix and to every
// stem, so the stems still add up to the mix. Main thread.
#pragma once

#include <cstdint>
#include <vector>

class GainCurve {
 public:
  GainCurve() = default;
  explicit GainCurve(float gain) : gain_(gain) {}
  // `peaks` are the mix's true peaks per `blockFrames` frames, before gain.
  static GainCurve Limiting(const std::vector<float>& peaks, int blockFrames, float gain,
                            float ceiling, int rate);

  // Multiplies frames [first, first + count) of the written file.
  void Apply(float* frames, int64_t first, int count) const;
  // The deepest dip of the limiter, 1 when it never acts.
  float deepestDip() const;
  bool flat() const { return dips_.empty() && gain_ == 1.0f; }

 private:
  float gain_ = 1.0f;
  int blockFrames_ = 1;
  std::vector<float> dips_;  // the limiter's gain at the middle of every block
};
