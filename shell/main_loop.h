// One pass of the main loop, written against the few steps it needs so the
// timing rules can be run with fake time. KoGlfwGame::RunLoopPass feeds it
// the gates, the window and its LoopClock.
//
// A pass: render (and swap), sleep until the next update is due, poll the
// platform's events, then at rate 0 one update; otherwise updates until the
// schedule is ahead of the clock, at most four, dropping any further backlog.
#pragma once

class LoopPassSteps {
 public:
  virtual ~LoopPassSteps() = default;
  virtual double Now() = 0;
  virtual void SleepMillis(int millis) = 0;
  virtual void RenderAndSwap() = 0;
  virtual void PollEvents() = 0;
  virtual void Update() = 0;
  virtual int UpdateRate() = 0;
};

// The schedule lives in the game: nextUpdate (0 = not scheduled) is cleared
// by a rate change, also during an update; updatePeriod is 1 / rate.
struct LoopSchedule {
  double& nextUpdate;
  const double& updatePeriod;
  // Rate 0 has no schedule to sleep for and the buffer swap does not wait on
  // every display, so passes are paced at this period to keep the loop idle.
  double& nextIdleFrame;
};

constexpr int kMaxUpdatesPerPass = 4;
constexpr double kIdleFramePeriod = 1.0 / 60;

void RunLoopPass(LoopPassSteps& steps, const LoopSchedule& schedule);

// Whether a pass polls the platform's events. A poll costs several system
// calls even when nothing happened, so a pass leaves it out when the window
// system has nothing for the program: no event queued and none waiting on
// the connection. It polls all the same after a pass that showed a frame
// (waiting on the window system to show it can read events into a queue of
// the connection's own, out of sight) and at least every
// kMaxPassesWithoutPoll passes (a joystick plugged in or out, for one, is
// seen only by a poll).
class EventPollGate {
 public:
  static constexpr int kMaxPassesWithoutPoll = 5;
  // eventsWaiting: the window system has events queued or on the way;
  // frameShown: the pass put a frame on the window.
  bool ShouldPoll(bool eventsWaiting, bool frameShown);

 private:
  int passesWithoutPoll_ = 0;
};
