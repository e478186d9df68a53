// Paces live playback: one tick of mixed frames is queued after every
// update, and the queue is kept near the depth it settled at by rendering a
// few frames more or fewer per tick (at most 0.5 %) when the update clock
// and the sound card's clock drift apart. Audio is never dropped or
// repeated: every rendered frame is queued once, in order. The one
// exception keeps memory bounded when updates come faster than the card
// plays (a program that runs them without a clock, such as a test): a tick
// that finds a whole second queued is left out.
//
// Start and restart: the sink starts playing once `targetTicks` ticks are
// queued, so the first ticks and the ticks after the queue ran dry (a stall
// longer than the queue) play in order from there; a restart fades its
// first frames in so that it does not click. Each time the queue runs dry
// once playing has settled (not in the program's first seconds, whose slow
// frames say nothing about the machine), restarts wait for one tick more
// (at most kMaxExtraStartTicks more than at first): a main loop that is late
// more often than the queue allowed for, on a busy machine, gets a deeper
// queue, at the cost of a little more delay from a key to its sound. The
// depth to hold is measured anew after every start, because the main loop's
// catch-up after a stall leaves the queue deeper than before: holding the
// old depth would shorten the following ticks, and notes would no longer
// keep their spacing.
//
// Silence: once the ticks pushed have been silent for two seconds, the
// sink rests (the output device stops mixing) and silent ticks are left
// out. The first tick with sound wakes it and starts it as at first, behind
// as many ticks of silence as a steady stream holds ahead of a new tick, so
// that its delay is the usual one; nothing fades in, as it starts from
// silence anyway. A rest is not a restart.
//
// Per update, on the main thread: frames = NextTickFrames(), mix that many
// frames, Push(them). Holds no OpenAL state: the sink does.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/stream_sink.h"
#include "audio/tick_frames.h"

class TickStream {
 public:
  TickStream(StreamSink& sink, int rate, int targetTicks);

  // Frames the next tick lasts: 864 or 865 at 44 100 Hz, give or take the
  // drift correction.
  int NextTickFrames();
  // Queues the tick's frames (faded in after a restart) and starts the sink
  // when enough are queued. Samples may be changed by the fade. silent: the
  // samples are all zero.
  void Push(float* samples, int frames, bool silent = false);
  // The sink rests after this many silent ticks in a row (two seconds).
  static constexpr int kSilentTicksBeforeRest = 2 * kTicksPerSecond;
  bool resting() const { return resting_; }
  int rests() const { return rests_; }

  // Level the queue is held at (-1 until measured after a start).
  int targetLevel() const { return baseline_; }
  // Smoothed queue level in frames, as last measured.
  double smoothedLevel() const { return smoothed_; }
  int correction() const { return correction_; }
  int restarts() const { return restarts_; }
  // Ticks queued before the sink starts playing, as of now.
  int startTicks() const { return startTicks_; }
  // More would hold the delay from a key to its sound above 60 ms for good.
  static constexpr int kMaxExtraStartTicks = 1;
  int64_t ticks() const { return ticks_; }
  // Largest correction in frames a tick may get (0.5 % of a tick).
  int maxCorrection() const { return maxCorrection_; }
  // Frames of fade-in after a restart.
  static constexpr int kFadeInFrames = 64;
  // Ticks the queue holds at most (see above).
  static constexpr int kMaxQueuedTicks = 51;
  // Ticks left out because the queue held kMaxQueuedTicks.
  int64_t leftOut() const { return leftOut_; }

 private:
  void Measure(int level);
  void Rest();
  // Wakes the sink and queues the silence that goes ahead of the first tick
  // of sound, which is frames long.
  void Wake(int frames);
  // Forgets the level held, to measure it again once playing has settled.
  void Recalibrate();

  StreamSink& sink_;
  int rate_;
  int startTicks_;
  int maxStartTicks_;
  int maxCorrection_;
  int64_t ticks_ = 0;
  int lastLevel_ = 0;  // frames queued, as NextTickFrames found them
  int64_t leftOut_ = 0;
  int phase_ = 0;  // tick within the second, for the 864/865 pattern
  bool started_ = false;
  // The queue ran dry and has not restarted yet.
  bool restarting_ = false;
  int restarts_ = 0;
  int correction_ = 0;
  // Calibration: the level is averaged over a second after a start has
  // settled, and that average becomes the level to hold.
  int settleTicks_ = 0;
  int64_t calibrationSum_ = 0;
  int calibrationTicks_ = 0;
  int baseline_ = -1;
  // A level has been measured since the first start: playing had settled.
  bool settledOnce_ = false;
  double smoothed_ = 0;
  int silentTicks_ = 0;  // in a row, up to the last tick pushed
  bool resting_ = false;
  int rests_ = 0;
  std::vector<float> silence_;  // one tick of zeros, for the lead-in after a rest
};
