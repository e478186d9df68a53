/*
 * Turns the timeout into an absolute monotonic deadline, so a wait restarted after EINTR still
 * ends at the same moment; a successful wait then drains the posts that are left.
 */
#include "player/wake_signal.h"

#include <cerrno>
#include <ctime>

bool WakeSignal::Wait(std::chrono::nanoseconds timeout) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  const long long nanoseconds = deadline.tv_nsec + timeout.count();
  deadline.tv_sec += static_cast<time_t>(nanoseconds / 1000000000);
  deadline.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
  int result;
  do {
    result = sem_clockwait(&semaphore_, CLOCK_MONOTONIC, &deadline);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return false;
  while (sem_trywait(&semaphore_) == 0) {
  }
  return true;
}
