// Wakes one waiting thread from any other without ever blocking the one
// that signals: a counting semaphore, posted with each command for the
// audio thread, which otherwise sleeps until its output needs more frames.
// Signal may be called from any thread; Wait only from the one waiting
// thread.
#pragma once

#include <semaphore.h>

#include <chrono>

class WakeSignal {
 public:
  WakeSignal() { sem_init(&semaphore_, 0, 0); }
  ~WakeSignal() { sem_destroy(&semaphore_); }
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  void Signal() { sem_post(&semaphore_); }
  // Sleeps until signalled or `timeout` has passed; true when signalled.
  // Signals that came meanwhile are used up with it: one wake takes all.
  bool Wait(std::chrono::nanoseconds timeout);

 private:
  sem_t semaphore_;
};
