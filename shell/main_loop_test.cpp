#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Fake time: sleeping moves the clock; each step can also cost time.
class FakeLoop : public LoopPassSteps {
 public:
  explicit FakeLoop(int rate) { SetRate(rate); }

  void SetRate(int rate) {
    this->rate = rate;
    if (rate != 0) updatePeriod = 1.0 / rate;
    nextUpdate = 0;
  }
  void Pass() { RunLoopPass(*this, LoopSchedule{nextUpdate, updatePeriod, nextIdleFrame}); }

  double Now() override { return now; }
  void SleepMillis(int millis) override {
    log += "S" + std::to_string(millis);
    now += millis / 1000.0;
  }
  void RenderAndSwap() override { log += "R"; }
  void PollEvents() override { log += "P"; }
  void Update() override {
    log += "U";
    ++updates;
    if (onUpdate) onUpdate();
  }
  int UpdateRate() override { return rate; }

  double now = 100.0;
  int rate = 0;
  double updatePeriod = 0, nextUpdate = 0, nextIdleFrame = 0;
  int updates = 0;
  std::string log;
  std::function<void()> onUpdate;
};

TEST(MainLoop, FirstPassRendersBeforeItsFirstUpdate) {
  FakeLoop loop(51);
  loop.Pass();
  EXPECT_EQ(loop.log, "RPU");
  EXPECT_DOUBLE_EQ(loop.nextUpdate, 100.0 + 1.0 / 51);
}

TEST(MainLoop, SleepsUntilTheNextUpdateIsDue) {
  FakeLoop loop(51);
  loop.Pass();
  loop.log.clear();
  loop.now += 0.005;
  loop.Pass();
  EXPECT_EQ(loop.log, "RS14PU");  // 19.6 ms period less 5 ms spent, truncated
}

TEST(MainLoop, StallRunsFourUpdatesThenDropsTheBacklog) {
  FakeLoop loop(51);
  loop.Pass();
  loop.log.clear();
  loop.now += 0.100;  // a pass that starts 100 ms late
  loop.Pass();
  EXPECT_EQ(loop.log, "RPUUUU");
  EXPECT_EQ(loop.nextUpdate, 0);

  // The next pass schedules from the current time: no sleep, one update.
  loop.log.clear();
  double start = loop.now;
  loop.Pass();
  EXPECT_EQ(loop.log, "RPU");
  EXPECT_DOUBLE_EQ(loop.nextUpdate, start + 1.0 / 51);
}

TEST(MainLoop, ShortStallIsCaughtUp) {
  FakeLoop loop(51);
  loop.Pass();
  loop.log.clear();
  loop.now += 0.045;  // one update overdue, the next not yet
  loop.Pass();
  EXPECT_EQ(loop.log, "RPUU");
  EXPECT_GT(loop.nextUpdate, loop.now);
}

TEST(MainLoop, RateChangeInsideAnUpdateRestartsTheSchedule) {
  FakeLoop loop(51);
  loop.Pass();
  loop.log.clear();
  loop.now += 0.100;
  loop.onUpdate = [&] {
    if (loop.updates == 3) loop.SetRate(25);
  };
  loop.Pass();
  EXPECT_EQ(loop.log, "RPUU");  // the changing update ends the catch-up
  EXPECT_EQ(loop.nextUpdate, 0);

  loop.log.clear();
  double start = loop.now;
  loop.Pass();
  EXPECT_EQ(loop.log, "RPU");
  EXPECT_DOUBLE_EQ(loop.nextUpdate, start + 1.0 / 25);
}

TEST(MainLoop, RateZeroRunsOneRenderAndOneUpdatePerPass) {
  FakeLoop loop(0);
  for (int pass = 0; pass < 3; ++pass) {
    loop.log.clear();
    loop.Pass();
    std::string steps;
    for (char c : loop.log) {
      if (c == 'R' || c == 'P' || c == 'U') steps += c;
    }
    EXPECT_EQ(steps, "RPU") << pass;
  }
  EXPECT_EQ(loop.updates, 3);
  EXPECT_EQ(loop.nextUpdate, 0);
}

TEST(MainLoop, RateZeroStillSleepsBetweenPasses) {
  FakeLoop loop(0);
  double start = loop.now;
  for (int pass = 0; pass < 60; ++pass) loop.Pass();
  // Paced like a 60 Hz display even where the buffer swap does not wait.
  EXPECT_GE(loop.now - start, 59 * 0.016);
}

TEST(MainLoop, SlowUpdatesNeverRunMoreThanFourPerPass) {
  FakeLoop loop(51);
  loop.onUpdate = [&] { loop.now += 0.050; };  // every update costs 50 ms
  for (int pass = 0; pass < 5; ++pass) {
    int before = loop.updates;
    loop.Pass();
    EXPECT_LE(loop.updates - before, 4);
  }
}

// Passes in order: events waiting (e) or a frame shown (f) at that pass, or
// neither (-); which of them poll (P) and which leave it out (.).
TEST(EventPollGate, PollsForEventsAfterShownFramesAndAtLeastEveryFifthPass) {
  struct Case {
    const char* passes;
    const char* polls;
  } cases[] = {
      {"----------", "....P....P"},  // nothing happens: every fifth pass
      {"e--e------", "P..P....P."},  // events start the count again
      {"-f---f----", ".P...P...."},  // so does a shown frame
      {"ef-ef", "PP.PP"},
  };
  for (const Case& c : cases) {
    EventPollGate gate;
    std::string polls;
    for (const char* p = c.passes; *p; ++p)
      polls += gate.ShouldPoll(*p == 'e', *p == 'f') ? 'P' : '.';
    EXPECT_EQ(polls, c.polls) << c.passes;
  }
}

}  // namespace
