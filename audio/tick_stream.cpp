#include "audio/tick_stream.h"

#include <algorithm>
#include <cstdlib>

#include "audio/tick_frames.h"

namespace {

// Ticks after a start before the level is trusted, and ticks it is
// averaged over to find the level to hold.
constexpr int kSettleTicks = 2 * kTicksPerSecond;
constexpr int kCalibrationTicks = kTicksPerSecond;
// Smoothing of the measured level: the card takes whole periods at a time,
// so single readings jump by a period.
constexpr double kSmoothing = 1.0 / 32;
// Frames of smoothed level error per frame of correction beyond the dead
// band.
constexpr int kErrorPerFrame = 32;

}  // namespace

TickStream::TickStream(StreamSink& sink, int rate, int targetTicks)
    : sink_(sink),
      rate_(rate),
      startTicks_(std::max(targetTicks, 1)),
      maxStartTicks_(startTicks_ + kMaxExtraStartTicks),
      maxCorrection_(rate / kTicksPerSecond / 200),
      silence_(static_cast<size_t>(rate / kTicksPerSecond + maxCorrection_ + 1), 0.0f) {}

void TickStream::Measure(int level) {
  if (settleTicks_ < kSettleTicks) {
    ++settleTicks_;
    smoothed_ = level;
    return;
  }
  smoothed_ += (level - smoothed_) * kSmoothing;
  if (baseline_ < 0) {
    calibrationSum_ += level;
    if (++calibrationTicks_ == kCalibrationTicks) {
      baseline_ = static_cast<int>(calibrationSum_ / kCalibrationTicks);
      settledOnce_ = true;
      smoothed_ = baseline_;
    }
    return;
  }
  // Between a quarter tick below and a tick and a half above the level to hold
  // nothing changes, so that with the clocks in step (and after the start's
  // slow frames) every tick keeps its exact length; below, the queue is
  // near running dry and is refilled sooner.
  const int nominal = rate_ / kTicksPerSecond;
  const double error = smoothed_ - baseline_;
  const double beyond = error > 0 ? error - nominal * 1.5 : -error - nominal * 0.25;
  if (beyond <= 0) {
    correction_ = 0;
    return;
  }
  const int frames = std::min(maxCorrection_, 1 + static_cast<int>(beyond / kErrorPerFrame));
  correction_ = error > 0 ? -frames : frames;
}

void TickStream::Recalibrate() {
  settleTicks_ = 0;
  calibrationSum_ = 0;
  calibrationTicks_ = 0;
  baseline_ = -1;
  correction_ = 0;
}

int TickStream::NextTickFrames() {
  const int level = sink_.QueuedFrames();
  lastLevel_ = level;
  if (started_ && sink_.Playing()) {
    Measure(level);
  } else {
    correction_ = 0;
  }
  const int frames = FramesOfTick(phase_, rate_) + correction_;
  phase_ = (phase_ + 1) % kTicksPerSecond;
  ++ticks_;
  return frames;
}

void TickStream::Rest() {
  sink_.Rest();
  resting_ = true;
  restarting_ = false;
  ++rests_;
  Recalibrate();
}

void TickStream::Wake(int frames) {
  sink_.Wake();
  resting_ = false;
  // Not a queue that ran dry: no fade, no deeper start.
  restarting_ = true;
  if (silence_.size() < static_cast<size_t>(frames))
    silence_.assign(static_cast<size_t>(frames), 0);
  for (int i = 1; i < startTicks_; ++i) sink_.Queue(silence_.data(), frames);
}

void TickStream::Push(float* samples, int frames, bool silent) {
  if (lastLevel_ >= FramesBeforeTick(kMaxQueuedTicks, rate_)) {
    ++leftOut_;
    return;
  }
  silentTicks_ = silent ? silentTicks_ + 1 : 0;
  if (resting_) {
    if (silent) return;
    Wake(frames);
  } else if (started_ && silentTicks_ >= kSilentTicksBeforeRest) {
    Rest();
    return;
  }
  const bool playing = sink_.Playing();
  if (started_ && !playing && !restarting_) {
    // The queue ran dry: this tick starts from silence.
    restarting_ = true;
    ++restarts_;
    if (settledOnce_) startTicks_ = std::min(startTicks_ + 1, maxStartTicks_);
    Recalibrate();
    const int count = std::min(frames, kFadeInFrames);
    for (int i = 0; i < count; ++i) samples[i] *= static_cast<float>(i) / kFadeInFrames;
  }
  sink_.Queue(samples, frames);
  if (!playing && sink_.QueuedFrames() >= FramesBeforeTick(startTicks_, rate_)) {
    sink_.Play();
    started_ = true;
    restarting_ = false;
  }
}
