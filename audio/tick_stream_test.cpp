// Live pacing against a simulated sound card: the main loop pushes one tick
// per update by the system clock, the card takes whole periods by a clock of
// its own (running fast or slow), and every frame is accounted for.
#include "audio/tick_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "audio/tick_frames.h"

namespace {

constexpr int kStreamRate = 44100;
constexpr int kTick = kStreamRate / kTicksPerSecond;

// A sound card that takes `period` frames at a time at rate x (1 + drift)
// frames per second of system time. Each frame is labelled with the
// number of the Queue() call that brought it (one per tick), so what it
// plays shows any tick dropped, repeated, cut or out of order.
class SimulatedCard : public StreamSink {
 public:
  SimulatedCard(int period, double drift) : period_(period), drift_(drift) {}

  // Plays every period due up to system time `now`.
  void RunUntil(double now) {
    while (playing_ && nextPeriod_ <= now) {
      for (int i = 0; i < period_; ++i) {
        if (queue_.empty()) {
          playing_ = false;  // ran dry: the rest of the period is silence
          ++underruns_;
          break;
        }
        Take(queue_.front());
        queue_.pop_front();
      }
      nextPeriod_ += period_ / (kStreamRate * (1 + drift_));
    }
    now_ = now;
  }

  int QueuedFrames() override { return static_cast<int>(queue_.size()); }
  bool Playing() override { return playing_; }
  void Queue(const float*, int frames) override {
    queue_.insert(queue_.end(), static_cast<size_t>(frames), queued_++);
  }
  void Play() override {
    playing_ = true;
    nextPeriod_ = now_ + period_ / (kStreamRate * (1 + drift_));
  }
  void Rest() override {
    playing_ = false;
    queue_.clear();  // silence, never heard
    resting_ = true;
    afterRest_ = true;
  }
  void Wake() override { resting_ = false; }
  bool resting() const { return resting_; }

  int underruns() const { return underruns_; }
  // Ticks heard in order, each with the frames it lasted.
  const std::vector<std::pair<int, int>>& heard() const { return heard_; }
  const std::string& fault() const { return fault_; }

 private:
  void Take(int tick) {
    if (!heard_.empty() && heard_.back().first == tick) {
      ++heard_.back().second;
      return;
    }
    const int expected = heard_.empty() ? 0 : heard_.back().first + 1;
    if (tick != expected && !afterRest_ && fault_.empty())
      fault_ = "heard tick " + std::to_string(tick) + " after " + std::to_string(expected - 1);
    heard_.push_back({tick, 1});
    afterRest_ = false;
  }

  int period_;
  double drift_;
  std::deque<int> queue_;
  int queued_ = 0;
  bool playing_ = false;
  double now_ = 0, nextPeriod_ = 0;
  int underruns_ = 0;
  std::vector<std::pair<int, int>> heard_;
  std::string fault_;
  bool resting_ = false;
  bool afterRest_ = false;  // the ticks dropped by a rest are not missed
};

// The main loop's side: one update per 1/51 s, and after a stall up to four
// updates at once with the rest of the backlog dropped.
struct LivePlayback {
  SimulatedCard card;
  TickStream stream;
  std::vector<float> buffer;
  std::vector<int> lengths;  // frames of each tick pushed
  int minLevel = 1 << 30, maxLevel = 0;
  int minCorrection = 0, maxCorrection = 0;

  LivePlayback(int period, double drift, int targetTicks)
      : card(period, drift), stream(card, kStreamRate, targetTicks) {}

  void Update(double now, bool silent = false) {
    card.RunUntil(now);
    const int frames = stream.NextTickFrames();
    if (stream.targetLevel() >= 0) {
      const int level = card.QueuedFrames();
      minLevel = std::min(minLevel, level);
      maxLevel = std::max(maxLevel, level);
      minCorrection = std::min(minCorrection, stream.correction());
      maxCorrection = std::max(maxCorrection, stream.correction());
    }
    buffer.assign(static_cast<size_t>(frames), silent ? 0.0f : 0.5f);
    lengths.push_back(frames);
    stream.Push(buffer.data(), frames, silent);
  }

  // Updates on schedule from `from` for `seconds`. The loop is held from
  // each stall's start for its length; then it runs the updates due, at
  // most four, and drops the rest of the backlog. Returns the time reached.
  struct Stall {
    double at, seconds;
  };
  double Run(double from, double seconds, std::vector<Stall> stalls = {}) {
    const double period = 1.0 / kTicksPerSecond;
    double next = from;
    const double end = from + seconds;
    size_t stall = 0;
    while (next < end) {
      if (stall < stalls.size() && next >= stalls[stall].at) {
        const double resume = stalls[stall].at + stalls[stall].seconds;
        ++stall;
        int updates = 0;
        for (; updates < 4 && next <= resume; ++updates, next += period) Update(resume);
        if (updates == 4 && next <= resume) next = resume;
        continue;
      }
      Update(next);
      next += period;
    }
    return next;
  }
};

TEST(TickStream, HoldsTheQueueAgainstADriftingCardForTenMinutes) {
  struct Case {
    int period;
    double drift;
  };
  // clang-format off
  const Case cases[] = {
    {256, 0.003}, {256, -0.003}, {1024, 0.003}, {1024, -0.003}, {256, 0.0}, {1024, 0.0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("period " + std::to_string(c.period) + ", drift " + std::to_string(c.drift));
    const int target = 1 + (c.period + kTick - 1) / kTick;
    LivePlayback live(c.period, c.drift, target);
    live.Run(0, 600);
    live.card.RunUntil(601);  // plays out what is queued

    EXPECT_EQ(live.card.fault(), "");
    EXPECT_EQ(live.stream.restarts(), 0);
    EXPECT_EQ(live.card.underruns(), 1) << "only the queue's end at the finish";
    // Every tick heard once, whole, in order.
    const auto& heard = live.card.heard();
    ASSERT_EQ(heard.size(), live.lengths.size());
    for (size_t i = 0; i < heard.size(); ++i)
      ASSERT_EQ(heard[i].second, live.lengths[i]) << "tick " << i;
    // The queue never empties between updates and stays near its level.
    ASSERT_GE(live.stream.targetLevel(), 0);
    EXPECT_GT(live.minLevel, 0);
    EXPECT_LT(live.maxLevel, live.stream.targetLevel() + 2 * kTick + c.period);
    EXPECT_GE(live.minCorrection, -live.stream.maxCorrection());
    EXPECT_LE(live.maxCorrection, live.stream.maxCorrection());
    EXPECT_LE(live.stream.maxCorrection(), kTick / 200);
    if (c.drift == 0) {
      // Clocks in step: every tick keeps its exact length.
      EXPECT_EQ(live.minCorrection, 0);
      EXPECT_EQ(live.maxCorrection, 0);
    }
  }
}

TEST(TickStream, AStallLongerThanTheQueueRestartsItInOrderWithTicksKeepingTheirLength) {
  const int period = 256, target = 2;
  LivePlayback live(period, 0.0, target);
  double now = live.Run(0, 30, {{10, 0.3}});
  live.Run(now, 30);
  live.card.RunUntil(1e9);

  EXPECT_EQ(live.card.fault(), "");
  EXPECT_EQ(live.stream.restarts(), 1);
  EXPECT_EQ(live.card.underruns(), 2) << "the stall and the finish";
  const auto& heard = live.card.heard();
  ASSERT_EQ(heard.size(), live.lengths.size());
  for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i].second, live.lengths[i]);
  // The catch-up after the stall leaves the queue deeper than before; that
  // depth is held from then on, so every tick, before the stall and after,
  // lasts exactly its 864 or 865 frames and notes keep their spacing.
  for (size_t i = 0; i < live.lengths.size(); ++i)
    ASSERT_EQ(live.lengths[i], FramesOfTick(static_cast<int64_t>(i), kStreamRate)) << "tick " << i;
  EXPECT_GE(live.stream.targetLevel(), 0) << "measured again after the restart";
  EXPECT_LT(live.maxLevel, live.stream.targetLevel() + 2 * kTick + period);
}

TEST(TickStream, AMainLoopLateMoreOftenThanTheQueueAllowsGetsADeeperQueue) {
  // OpenAL Soft's period: 3 ticks queued at first. From the fifth second on
  // (playing has settled) the loop is late by 40 ms every two seconds, more
  // than the queue's slack.
  const int period = 1024, target = 3;
  LivePlayback live(period, 0.0, target);
  std::vector<LivePlayback::Stall> hiccups;
  for (double at = 5; at < 120; at += 2) hiccups.push_back({at, 0.04});
  live.Run(0, 120, hiccups);
  const int restartsEarly = live.stream.restarts();
  live.card.RunUntil(1e9);

  EXPECT_EQ(live.card.fault(), "");
  EXPECT_GE(restartsEarly, 1) << "the first hiccups run the queue dry";
  EXPECT_LE(live.stream.startTicks(), target + TickStream::kMaxExtraStartTicks);
  EXPECT_EQ(live.stream.startTicks(), target + restartsEarly) << "one tick more per restart";
  EXPECT_EQ(live.card.underruns(), restartsEarly + 1) << "none after the queue got deep enough";
  const auto& heard = live.card.heard();
  ASSERT_EQ(heard.size(), live.lengths.size());
  for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i].second, live.lengths[i]);
}

TEST(TickStream, TicksComingFasterThanTheCardPlaysThemStopAtASecondQueued) {
  // A program running updates without a clock: no time passes on the card.
  SimulatedCard card(1024, 0.0);
  TickStream stream(card, kStreamRate, 3);
  std::vector<float> tick(kTick + 1, 0.5f);
  for (int i = 0; i < 200; ++i) stream.Push(tick.data(), stream.NextTickFrames());
  EXPECT_EQ(card.QueuedFrames(), FramesBeforeTick(TickStream::kMaxQueuedTicks, kStreamRate));
  EXPECT_EQ(stream.leftOut(), 200 - TickStream::kMaxQueuedTicks);
  card.RunUntil(1e9);
  EXPECT_EQ(card.fault(), "") << "the ticks queued play in order";
}

TEST(TickStream, TheFirstFramesAfterARestartFadeIn) {
  SimulatedCard card(256, 0.0);
  TickStream stream(card, kStreamRate, 1);
  std::vector<float> ones(kTick + 1, 1.0f);
  stream.Push(ones.data(), stream.NextTickFrames());
  ASSERT_TRUE(card.Playing());
  card.RunUntil(1);  // plays it all and runs dry
  ASSERT_FALSE(card.Playing());
  std::vector<float> tick(kTick + 1, 1.0f);
  stream.Push(tick.data(), stream.NextTickFrames());
  EXPECT_EQ(stream.restarts(), 1);
  EXPECT_EQ(tick[0], 0.0f);
  EXPECT_LT(tick[TickStream::kFadeInFrames / 2], 0.6f);
  EXPECT_EQ(tick[TickStream::kFadeInFrames], 1.0f);
  EXPECT_TRUE(card.Playing()) << "one tick queued is this stream's start";
  EXPECT_EQ(stream.startTicks(), 1) << "running dry before playing settled deepens nothing";
  std::vector<float> next(kTick + 1, 1.0f);
  stream.Push(next.data(), stream.NextTickFrames());
  EXPECT_EQ(next[0], 1.0f) << "only the first tick after the silence fades in";
}

TEST(TickStream, SilenceLetsTheCardRestAndSoundWakesItAtTheUsualDepth) {
  LivePlayback live(1024, 0.0, 3);
  const double period = 1.0 / kTicksPerSecond;
  double now = live.Run(0, 3);  // playing has settled
  int silent = 0;
  for (; silent < TickStream::kSilentTicksBeforeRest; ++silent, now += period) {
    ASSERT_FALSE(live.card.resting()) << "after " << silent << " silent ticks";
    live.Update(now, true);
  }
  EXPECT_TRUE(live.card.resting());
  EXPECT_FALSE(live.card.Playing());
  for (int i = 0; i < 100; ++i, now += period) live.Update(now, true);
  EXPECT_EQ(live.card.QueuedFrames(), 0) << "nothing is queued while resting";

  // The first tick of sound: two ticks of silence ahead of it, as in a
  // steady stream of three, then playing at once, whole and not faded.
  live.card.RunUntil(now);
  std::vector<float> tick(static_cast<size_t>(live.stream.NextTickFrames()), 0.5f);
  live.stream.Push(tick.data(), static_cast<int>(tick.size()));
  EXPECT_FALSE(live.card.resting());
  EXPECT_TRUE(live.card.Playing());
  EXPECT_EQ(live.card.QueuedFrames(), 3 * static_cast<int>(tick.size()));
  EXPECT_EQ(tick[0], 0.5f);
  EXPECT_EQ(live.stream.restarts(), 0) << "a rest is not a queue that ran dry";
  EXPECT_EQ(live.stream.startTicks(), 3);
  EXPECT_EQ(live.stream.rests(), 1);

  // Playing on from there holds the queue as before.
  live.Run(now + period, 5);
  EXPECT_EQ(live.card.underruns(), 0);
  EXPECT_EQ(live.card.fault(), "");
  EXPECT_EQ(live.stream.restarts(), 0);
}

}  // namespace
