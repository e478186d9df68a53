#include <csignal>
#include <cstdlib>

#include "runtime/runtime_error.h"
#include "shell/startup.h"

void OnFatalSignal(int signal) {
  const char* text = "Unknown signal";
  if (signal == SIGFPE) text = "Floating point exception";
  if (signal == SIGSEGV) text = "Memory access violation";
  if (signal == SIGILL) text = "Illegal instruction";
  ReportRuntimeError(text);
}

void InstallFatalSignalHandlers() {
  static const size_t kStackSize = 256 * 1024;
  stack_t stack{};
  stack.ss_sp = std::malloc(kStackSize);
  stack.ss_size = kStackSize;
  if (stack.ss_sp) sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGILL, SIGFPE}) sigaction(signal, &action, nullptr);
}
