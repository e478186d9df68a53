#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "shell/startup.h"

namespace {

void (*crashRescue)() = nullptr;

constexpr int kRescueMillis = 3000;

// Runs the rescue in a child: the crashed process's memory may be damaged,
// and a child that crashes or hangs on it harms nothing. The parent only
// forks, waits (async-signal-safe calls) and kills a child that takes too long.
void TryCrashRescue() {
  static volatile sig_atomic_t tried = 0;
  if (!crashRescue || tried) return;
  tried = 1;
  pid_t child = fork();
  if (child < 0) return;
  if (child == 0) {
    for (int signal : {SIGSEGV, SIGILL, SIGFPE, SIGBUS, SIGABRT}) std::signal(signal, SIG_DFL);
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_UNBLOCK, &all, nullptr);  // the handler blocked the crashing signal
    alarm(kRescueMillis / 1000 + 1);
    crashRescue();
    _exit(0);
  }
  const timespec step{0, 10 * 1000000L};
  for (int waited = 0; waited < kRescueMillis; waited += 10) {
    if (waitpid(child, nullptr, WNOHANG) != 0) return;
    nanosleep(&step, nullptr);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

// Async-signal-safe output of a C string.
void WriteAll(int fd, const char* text) {
  for (size_t left = strlen(text); left > 0;) {
    const ssize_t put = write(fd, text, left);
    if (put <= 0) return;
    text += put;
    left -= static_cast<size_t>(put);
  }
}

}  // namespace

void SetCrashRescue(void (*rescue)()) { crashRescue = rescue; }

void OnFatalSignal(int signal) {
  TryCrashRescue();
  const char* text = "Unknown signal";
  if (signal == SIGFPE) text = "Floating point exception";
  if (signal == SIGSEGV) text = "Memory access violation";
  if (signal == SIGILL) text = "Illegal instruction";
  if (signal == SIGBUS) text = "Bus error";
  if (signal == SIGABRT) text = "Aborted";
  WriteAll(STDOUT_FILENO, "Tamarind Runtime Error : ");
  WriteAll(STDOUT_FILENO, text);
  WriteAll(STDOUT_FILENO, "\n\n");
  // The process ends with the signal's own status, waiting for nothing (no
  // debugger on standard input: a crash in a terminal must not hang).
  std::signal(signal, SIG_DFL);
  sigset_t crashing;
  sigemptyset(&crashing);
  sigaddset(&crashing, signal);
  sigprocmask(SIG_UNBLOCK, &crashing, nullptr);
  raise(signal);
  _exit(128 + signal);
}

void InstallFatalSignalHandlers() {
  // The handlers' own stack, for the whole run. Static rather than taken from
  // the heap, where nothing but the kernel would hold on to it.
  static const size_t kStackSize = 256 * 1024;
  alignas(16) static char handlerStack[kStackSize];
  stack_t stack{};
  stack.ss_sp = handlerStack;
  stack.ss_size = kStackSize;
  sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGILL, SIGFPE, SIGBUS, SIGABRT}) sigaction(signal, &action, nullptr);
}
