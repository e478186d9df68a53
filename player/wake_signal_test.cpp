// The audio thread's sleep: a signal from another thread ends it, and one
// wake uses up every signal sent before it, so a burst of commands costs
// one wake and not one spurious wake per command afterwards.
#include "player/wake_signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using std::chrono::milliseconds;

TEST(WakeSignal, OneWakeTakesEverySignalSentBeforeIt) {
  WakeSignal wake;
  EXPECT_FALSE(wake.Wait(milliseconds(1))) << "woken with no signal";
  for (int i = 0; i < 5; ++i) wake.Signal();
  EXPECT_TRUE(wake.Wait(milliseconds(0)));
  EXPECT_FALSE(wake.Wait(milliseconds(1))) << "signals left over after a wake";
}

TEST(WakeSignal, ASignalFromAnotherThreadEndsALongSleep) {
  WakeSignal wake;
  std::atomic<bool> woken{false};
  std::thread sleeper([&] { woken = wake.Wait(std::chrono::seconds(30)); });
  std::this_thread::sleep_for(milliseconds(20));
  wake.Signal();
  sleeper.join();  // would take 30 s if the signal were missed
  EXPECT_TRUE(woken);
}

}  // namespace
