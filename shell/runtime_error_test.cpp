// Runtime errors end the process, so each case runs the error probe as a
// child process and reads what it printed and its exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

constexpr int kStatusFailed = 255;  // exit(-1)
const std::string kMarker = "{{~~~~}}\n\n";

struct ProbeResult {
  int status;
  std::string out, err;
};

ProbeResult RunProbe(const std::vector<std::string>& args, const std::string& input) {
  std::vector<std::string> argv = {KVTR_ERROR_PROBE};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess child(argv);
  EXPECT_TRUE(child.started());
  child.WriteInput(input);
  child.CloseInput();
  int status = child.Wait(10);
  EXPECT_FALSE(child.timedOut()) << "the error report must not hang";
  return {status, child.out(), child.err()};
}

TEST(RuntimeError, ReportWithInputAtEndOfFileFails) {
  ProbeResult run = RunProbe({"raise", "boom"}, "");
  EXPECT_EQ(run.out, "Tamarind Runtime Error : boom\n\n");
  EXPECT_EQ(run.err, kMarker);
  EXPECT_EQ(run.status, kStatusFailed);
}

TEST(RuntimeError, QuitCommandEndsWithSuccess) {
  ProbeResult run = RunProbe({"raise", "boom"}, "q\n");
  EXPECT_EQ(run.out, "Tamarind Runtime Error : boom\n\n");
  EXPECT_EQ(run.status, 0);
}

std::string Reports(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "Tamarind Runtime Error : boom\n\n";
  return out;
}

TEST(RuntimeError, DebuggerCommands) {
  struct Case {
    std::string input;
    std::string out;
    int status;
  } cases[] = {
      // "?" reads on; "e", "l", "r", "s" print the report again.
      {"?\nq\n", Reports(1), 0},
      {"r\nq\n", Reports(2), 0},
      {"e\nl\n", Reports(3), kStatusFailed},
      {"s\n", Reports(2), kStatusFailed},
      // Anything else is echoed and fails; so does a last line without newline.
      {"x yz\n", Reports(1) + "????? x yz ?????", kStatusFailed},
      {"q", Reports(1), kStatusFailed},
  };
  for (const Case& c : cases) {
    ProbeResult run = RunProbe({"raise", "boom"}, c.input);
    EXPECT_EQ(run.out, c.out) << c.input;
    EXPECT_EQ(run.status, c.status) << c.input;
  }
}

TEST(RuntimeError, EmptyMessageEndsSilentlyWithSuccess) {
  for (const char* mode : {"raise", "quit"}) {
    ProbeResult run = RunProbe({mode, ""}, "");
    EXPECT_EQ(run.out, "") << mode;
    EXPECT_EQ(run.err, "") << mode;
    EXPECT_EQ(run.status, 0) << mode;
  }
}

TEST(RuntimeError, MessageIsNarrowedToLowBytes) {
  ProbeResult run = RunProbe({"raise-wide"}, "");
  EXPECT_EQ(run.out, "Tamarind Runtime Error : xAy\n\n");  // U+0141 keeps 0x41
}

// A fatal signal is reported and ends the process with that signal at once:
// nothing is read from standard input, so a crash in a terminal never waits.
TEST(RuntimeError, FatalSignalsAreReportedAndEndWithTheSignal) {
  struct Case {
    const char* mode;
    const char* text;
    int signal;
  } cases[] = {
      {"segv", "Memory access violation", SIGSEGV},
      {"overflow", "Memory access violation", SIGSEGV},
      {"fpe", "Floating point exception", SIGFPE},
      {"ill", "Illegal instruction", SIGILL},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {KVTR_ERROR_PROBE, c.mode};
    ChildProcess child(argv);
    ASSERT_TRUE(child.started());
    // Standard input stays open and silent: a handler that reads it hangs.
    int status = -1;
    ASSERT_TRUE(child.Wait(std::chrono::seconds(10), &status)) << c.mode << " waits for input";
    EXPECT_EQ(status, 128 + c.signal) << c.mode;
    child.CloseInput();
    child.Wait(1);
    EXPECT_EQ(child.out(), std::string("Tamarind Runtime Error : ") + c.text + "\n\n") << c.mode;
    EXPECT_EQ(child.err(), "") << c.mode;
  }
}

// Started from a terminal: standard input is a terminal that never closes.
TEST(RuntimeError, ACrashWithATerminalAsInputEndsWithoutWaiting) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();
    const int input = open(terminal.c_str(), O_RDWR);
    const int nowhere = open("/dev/null", O_WRONLY);
    if (input < 0 || nowhere < 0) _exit(100);
    dup2(input, STDIN_FILENO);
    dup2(nowhere, STDOUT_FILENO);
    dup2(nowhere, STDERR_FILENO);
    execl(KVTR_ERROR_PROBE, KVTR_ERROR_PROBE, "segv", static_cast<char*>(nullptr));
    _exit(101);
  }
  int raw = 0;
  bool ended = false;
  for (int waited = 0; waited < 10000 && !ended; waited += 20) {
    ended = waitpid(child, &raw, WNOHANG) == child;
    if (!ended) usleep(20 * 1000);
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &raw, 0);
  }
  close(master);
  ASSERT_TRUE(ended) << "the crashed process waits for its terminal";
  ASSERT_TRUE(WIFSIGNALED(raw)) << "exit status " << WEXITSTATUS(raw);
  EXPECT_EQ(WTERMSIG(raw), SIGSEGV);
}

TEST(RuntimeError, ObjectRequestAnswersOnlyForLiveObjects) {
  ChildProcess child({KVTR_ERROR_PROBE, "object"});
  ASSERT_TRUE(child.WaitForOutput("Tamarind Runtime Error : inspect", 10));
  std::string address = child.out().substr(0, child.out().find('\n'));
  // The live object, an address inside it, an unmapped one, and garbage.
  unsigned long long inside = std::stoull(address, nullptr, 16) + 8;
  char insideText[32];
  snprintf(insideText, sizeof insideText, "%llx", inside);
  child.WriteInput("@" + address + "\n@" + insideText + "\n@10\n@zz\n@ffffffffffffffffff\nq\n");
  child.CloseInput();
  EXPECT_EQ(child.Wait(10), 0);
  EXPECT_EQ(child.err(), kMarker + "+Object\n\n\n\n\n");
}

}  // namespace
