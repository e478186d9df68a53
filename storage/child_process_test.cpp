// Outside programs: what their run gives back, and that one still running
// when a stop signal arrives, or when this process is killed, is ended.
#include "storage/child_process.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "runtime/stop_request.h"
#include "tests/support/child_process.h"

namespace {

TEST(RunChild, CollectsTheOutputOfAProgram) {
  // The doubled backslash hands printf a backslash and an n, which printf itself turns into the
  // line break.
  ChildOutcome outcome = RunChild({"printf", "one\\ntwo"});
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.output, "one\ntwo");
  EXPECT_FALSE(outcome.stopped);
}

TEST(RunChild, AStopSignalEndsTheWaitAndNothingStartsAfterIt) {
  // The handlers must be in place before the signal is sent, or SIGTERM would end the test process
  // itself.
  InstallStopSignalHandlers();
  ClearStopRequestForTesting();
  auto start = std::chrono::steady_clock::now();
  std::thread signaller([] {
    // The pause lets RunChild get past its first stop check and start sleep; an earlier signal
    // would leave started false.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(getpid(), SIGTERM);
  });
  ChildOutcome outcome = RunChild({"sleep", "30"});
  signaller.join();
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(outcome.stopped);
  EXPECT_TRUE(outcome.started);
  EXPECT_FALSE(outcome.exited);  // killed, not answered
  // Far below the 30 seconds of sleep, so a pass means the wait was cut short.
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_TRUE(StopRequested());
  EXPECT_EQ(StopSignal(), SIGTERM);

  // The request is still pending, so RunChild returns before it even looks the program up.
  ChildOutcome later = RunChild({"true"});
  EXPECT_TRUE(later.stopped);
  EXPECT_FALSE(later.started);
  // The request is process-wide; left set, it would keep later tests from starting anything.
  ClearStopRequestForTesting();
  EXPECT_FALSE(StopRequested());
}

TEST(RunChild, OutcomesOfTheProgram) {
  const struct {
    std::vector<std::string> argv;
    bool started, exited;
    // -1 and 0 are ChildOutcome's defaults, expected wherever that kind of ending did not happen.
    // The two failed starts take different routes to ENOENT: the bare name is not found on PATH,
    // while the name with a slash skips that search and fails in execve, which reports back
    // through the error pipe.
    int exitStatus, signal;
  } cases[] = {
      {{"false"}, true, true, 1, 0},
      {{"sh", "-c", "kill -TERM $$"}, true, false, -1, SIGTERM},
      {{"kvtr-no-such-program"}, false, false, -1, 0},
      {{"/nonexistent/program"}, false, false, -1, 0},
  };
  for (const auto& c : cases) {
    ChildOutcome outcome = RunChild(c.argv);
    EXPECT_EQ(outcome.started, c.started) << c.argv.back();
    EXPECT_EQ(outcome.exited, c.exited) << c.argv.back();
    EXPECT_EQ(outcome.exitStatus, c.exitStatus) << c.argv.back();
    EXPECT_EQ(outcome.signal, c.signal) << c.argv.back();
    if (!c.started) {
      EXPECT_EQ(outcome.startError, ENOENT) << c.argv.back();
    }
  }
}

bool Alive(pid_t pid) {
  // Signal 0 delivers nothing and only tests whether the pid exists.
  if (kill(pid, 0) != 0) return false;
  // A zombie waiting for its new parent to reap it has ended too.
  char state = 0;
  if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
    // Skips the pid and the name in parentheses to reach the state letter. If the file cannot be
    // read, state stays 0 and the process counts as alive until the next poll.
    if (std::fscanf(f, "%*d (%*[^)]) %c", &state) != 1) state = 0;
    std::fclose(f);
  }
  return state != 'Z';
}

// A program still running when its caller is killed outright ends with it.
TEST(RunChild, ProgramEndsWhenTheCallerIsKilled) {
  // The forked copy plays the tracker: it blocks in RunChild and so becomes the parent of sleep.
  pid_t caller = fork();
  ASSERT_GE(caller, 0);
  if (caller == 0) {
    RunChild({"sleep", "30"});
    _exit(0);
  }
  pid_t sleeper = 0;
  for (int i = 0; i < 200 && sleeper == 0; ++i) {
    std::vector<pid_t> children = Descendants(caller);
    if (!children.empty()) sleeper = children.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(sleeper, 0) << "the caller started nothing";
  // SIGKILL cannot be caught, so the caller gets no chance to clean up; only the parent-death
  // signal set in the child can end sleep.
  kill(caller, SIGKILL);
  waitpid(caller, nullptr, 0);
  bool ended = false;
  // The sleeper is not this process's child, so waitpid cannot be used; it is polled for about
  // three seconds.
  for (int i = 0; i < 300 && !ended; ++i) {
    ended = !Alive(sleeper);
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ended) << "sleep (pid " << sleeper << ") outlived its caller";
  if (!ended) kill(sleeper, SIGKILL);
}

}  // namespace
