// An outside program that is still running when a stop signal arrives is
// ended and the wait returns, so the main loop can end the process.
#include "storage/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "runtime/stop_request.h"

namespace {

TEST(RunChild, CollectsTheOutputOfAProgram) {
  ChildOutcome outcome = RunChild({"printf", "one\\ntwo"});
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.output, "one\ntwo");
  EXPECT_FALSE(outcome.stopped);
}

TEST(RunChild, AStopSignalEndsTheWaitAndNothingStartsAfterIt) {
  InstallStopSignalHandlers();
  ClearStopRequestForTesting();
  auto start = std::chrono::steady_clock::now();
  std::thread signaller([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(getpid(), SIGTERM);
  });
  ChildOutcome outcome = RunChild({"sleep", "30"});
  signaller.join();
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(outcome.stopped);
  EXPECT_TRUE(outcome.started);
  EXPECT_FALSE(outcome.exited);  // killed, not answered
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_TRUE(StopRequested());
  EXPECT_EQ(StopSignal(), SIGTERM);

  ChildOutcome later = RunChild({"true"});
  EXPECT_TRUE(later.stopped);
  EXPECT_FALSE(later.started);
  ClearStopRequestForTesting();
  EXPECT_FALSE(StopRequested());
}

}  // namespace
