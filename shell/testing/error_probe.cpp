// A child process for the runtime error tests: does one thing that ends the
// process (named by the first argument) so the test can read what was
// printed and the exit status.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "runtime/object.h"
#include "runtime/runtime_error.h"
#include "shell/startup.h"

namespace {

// Deep enough to overflow any stack; the handler runs on a stack of its own.
int Recurse(long depth) {
  volatile char block[1024];
  block[0] = static_cast<char>(depth);
  if (depth > (1L << 40)) return block[0];
  return Recurse(depth + 1) + block[0];
}

// A store to address 0, for the signal the test wants. Hidden from
// UndefinedBehaviorSanitizer, which would report the store itself first.
__attribute__((no_sanitize("undefined"))) void WriteThroughNull() {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  InstallFatalSignalHandlers();
  std::string mode = argv[1];
  if (mode == "raise") RaiseError(FromLatin1(argc > 2 ? argv[2] : ""));
  if (mode == "raise-wide") RaiseError(String{u'x', char16_t(0x141), u'y'});
  if (mode == "quit") QuitApplication();
  if (mode == "segv") WriteThroughNull();
  if (mode == "overflow") return Recurse(0);
  if (mode == "fpe") std::raise(SIGFPE);
  if (mode == "ill") std::raise(SIGILL);
  if (mode == "object") {
    Object* live = new ThrowableObject();
    std::printf("%p\n", static_cast<void*>(live));
    std::fflush(stdout);
    RaiseError(u"inspect");
  }
  return 3;
}
