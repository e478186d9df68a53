/*
 * Paces rendering, event polling and updates, with the schedule's reference fields carrying the
 * due times from one pass to the next.
 */
#include "shell/main_loop.h"

namespace {

void SleepUntil(LoopPassSteps& steps, double due) {
  double wait = due - steps.Now();
  // The cast cuts to whole milliseconds, so the wait can end just under 1 ms early: 14.6 becomes
  // 14.
  if (wait > 0) steps.SleepMillis(static_cast<int>(wait * 1000));
}

}  // namespace

void RunLoopPass(LoopPassSteps& steps, const LoopSchedule& schedule) {
  steps.RenderAndSwap();

  if (schedule.nextUpdate != 0) {
    SleepUntil(steps, schedule.nextUpdate);
  } else if (steps.UpdateRate() == 0) {
    if (schedule.nextIdleFrame != 0) SleepUntil(steps, schedule.nextIdleFrame);
    // Counted from the time after the sleep, so a slow pass builds up no backlog of idle frames.
    schedule.nextIdleFrame = steps.Now() + kIdleFramePeriod;
  }

  steps.PollEvents();

  if (steps.UpdateRate() == 0) {
    steps.Update();
    return;
  }

  double now = steps.Now();
  if (schedule.nextUpdate == 0) schedule.nextUpdate = now;
  for (int i = 0; i < kMaxUpdatesPerPass; ++i) {
    steps.Update();
    if (schedule.nextUpdate == 0) return;  // the rate changed: start over from now
    schedule.nextUpdate += schedule.updatePeriod;
    if (schedule.nextUpdate > steps.Now()) return;
  }
  schedule.nextUpdate = 0;  // four did not catch up: drop the backlog
}

bool EventPollGate::ShouldPoll(bool eventsWaiting, bool frameShown) {
  // The + 1 counts the current pass: after four skipped passes, the fifth polls.
  if (eventsWaiting || frameShown || passesWithoutPoll_ + 1 >= kMaxPassesWithoutPoll) {
    passesWithoutPoll_ = 0;
    return true;
  }
  ++passesWithoutPoll_;
  return false;
}
