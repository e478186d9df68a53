/*
 * Feeds mono samples to libebur128 in fixed blocks, cut the same way however the caller splits its
 * calls, and notes each block's true peak. Add passes whole blocks straight to AddBlock and parks
 * the remainder in partial_, which Finish flushes before the results are read. NormalizingGainDb
 * then turns loudness and peak into one gain.
 */
#include "render/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>

std::unique_ptr<LoudnessMeter> LoudnessMeter::Create(int rate) {
  std::unique_ptr<LoudnessMeter> meter(new LoudnessMeter());
  meter->state_ =
      ebur128_init(1, static_cast<unsigned long>(rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
  if (!meter->state_) return nullptr;
  // One channel weighted 1.0: a mono file sounds on both speakers at once,
  // so it is not counted twice as dual mono would be.
  ebur128_set_channel(meter->state_, 0, EBUR128_CENTER);
  return meter;
}

LoudnessMeter::~LoudnessMeter() {
  if (state_) ebur128_destroy(&state_);
}

void LoudnessMeter::AddBlock(const float* frames, int count) {
  ebur128_add_frames_float(state_, frames, static_cast<size_t>(count));
  double peak = 0;
  // This is the peak of the latest add alone, so it must be asked for after each block. Entry i of
  // blockPeaks_ starts at frame 64 * i.
  ebur128_prev_true_peak(state_, 0, &peak);
  blockPeaks_.push_back(static_cast<float>(peak));
}

void LoudnessMeter::Add(const float* frames, int count) {
  while (count > 0) {
    if (partial_.empty() && count >= kPeakBlockFrames) {
      AddBlock(frames, kPeakBlockFrames);
      frames += kPeakBlockFrames;
      count -= kPeakBlockFrames;
      continue;
    }
    // Adding 100 and then 60 frames measures 64 and parks 36; the second call takes 28 to fill
    // that block and parks 32.
    const int take = std::min(count, kPeakBlockFrames - static_cast<int>(partial_.size()));
    partial_.insert(partial_.end(), frames, frames + take);
    frames += take;
    count -= take;
    if (static_cast<int>(partial_.size()) == kPeakBlockFrames) {
      AddBlock(partial_.data(), kPeakBlockFrames);
      partial_.clear();
    }
  }
}

void LoudnessMeter::Finish() {
  if (partial_.empty()) return;
  AddBlock(partial_.data(), static_cast<int>(partial_.size()));
  partial_.clear();
}

double LoudnessMeter::IntegratedLufs() const {
  double lufs = -std::numeric_limits<double>::infinity();
  // An error and a result that is not finite both become -inf, so callers need only test for
  // finiteness.
  if (ebur128_loudness_global(state_, &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs))
    return -std::numeric_limits<double>::infinity();
  return lufs;
}

double LoudnessMeter::TruePeakDbtp() const {
  double peak = 0;
  if (ebur128_true_peak(state_, 0, &peak) != EBUR128_SUCCESS || peak <= 0)
    return -std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(peak);
}

double NormalizingGainDb(double lufs, double truePeakDbtp, double targetLufs, double ceilingDbtp) {
  if (!std::isfinite(lufs) || !std::isfinite(truePeakDbtp)) return 0.0;
  constexpr double kRoundingRoom = 0.02;
  // The smaller gain wins. From -20 LUFS and a -3 dBTP peak, with target -14 and ceiling -1,
  // loudness asks for 6 dB but the peak allows 1.98.
  return std::min(targetLufs - lufs, ceilingDbtp - kRoundingRoom - truePeakDbtp);
}
