/*
 * Works out a gain for each block of frames from the blocks' peaks and multiplies samples by it.
 * Limiting finds what each block needs, spreads it backwards as the attack, runs the release
 * forwards over that and widens the dips by a block each way. Apply goes by absolute frame numbers
 * and changes no state, so a file can be processed in pieces.
 */
#include "render/gain_curve.h"

#include <algorithm>
#include <cmath>

GainCurve GainCurve::Limiting(const std::vector<float>& peaks, int blockFrames, float gain,
                              float ceiling, int rate) {
  GainCurve curve(gain);
  curve.blockFrames_ = blockFrames;
  const size_t n = peaks.size();
  std::vector<float> need(n);
  bool acts = false;
  for (size_t b = 0; b < n; ++b) {
    const float peak = peaks[b] * gain;
    need[b] = peak > ceiling ? ceiling / peak : 1.0f;
    acts |= need[b] < 1.0f;
  }
  if (!acts) return curve;
  // Attack: the gain ramps down over `ahead` blocks before a peak.
  const int ahead = std::max(1, static_cast<int>(std::ceil(0.005 * rate / blockFrames)));
  std::vector<float> down(n, 1.0f);
  for (size_t b = 0; b < n; ++b) {
    if (need[b] >= 1.0f) continue;
    for (int k = 0; k <= ahead && static_cast<size_t>(k) <= b; ++k) {
      // With a need of 0.4 and `ahead` 3 the gains going back from the peak are 0.4, 0.55, 0.7 and
      // 0.85; where ramps overlap the lower one stays.
      const float ramp = need[b] + (1.0f - need[b]) * static_cast<float>(k) / (ahead + 1);
      down[b - static_cast<size_t>(k)] = std::min(down[b - static_cast<size_t>(k)], ramp);
    }
  }
  // Release: back towards 1 with a time constant of 50 ms.
  const float recover = 1.0f - static_cast<float>(std::exp(-blockFrames / (0.05 * rate)));
  float level = 1.0f;
  for (size_t b = 0; b < n; ++b) {
    level = std::min(down[b], level + (1.0f - level) * recover);
    down[b] = level;
  }
  // Every frame of a block gets the lowest of its block and its neighbours,
  // whichever way the curve runs between their middles.
  curve.dips_.resize(n);
  for (size_t b = 0; b < n; ++b) {
    float low = down[b];
    if (b > 0) low = std::min(low, down[b - 1]);
    if (b + 1 < n) low = std::min(low, down[b + 1]);
    curve.dips_[b] = low;
  }
  return curve;
}

void GainCurve::Apply(float* frames, int64_t first, int count) const {
  if (dips_.empty()) {
    if (gain_ != 1.0f)
      for (int i = 0; i < count; ++i) frames[i] *= gain_;
    return;
  }
  const int64_t last = static_cast<int64_t>(dips_.size()) - 1;
  for (int i = 0; i < count; ++i) {
    // Measured in blocks from the middle of block 0. With 100-frame blocks, frame 50 gives 0.005,
    // while frame 0 gives -0.495 and is clamped onto the first dip.
    const double at = (static_cast<double>(first + i) + 0.5) / blockFrames_ - 0.5;
    const int64_t b = std::clamp<int64_t>(static_cast<int64_t>(std::floor(at)), 0, last);
    const int64_t next = std::min(b + 1, last);
    const float t = static_cast<float>(std::clamp(at - static_cast<double>(b), 0.0, 1.0));
    const float dip = dips_[static_cast<size_t>(b)] +
                      (dips_[static_cast<size_t>(next)] - dips_[static_cast<size_t>(b)]) * t;
    frames[i] *= gain_ * dip;
  }
}

float GainCurve::deepestDip() const {
  float low = 1.0f;
  for (float d : dips_) low = std::min(low, d);
  return low;
}
