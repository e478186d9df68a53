// kvtr run as the real program by the render tests, without a display or an
// OpenAL backend, its exit status and what it printed kept. Needs
// KVTR_BINARY, which the render tests are built with.
#pragma once

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace render_test {

struct Outcome {
  int status = -1;
  std::string out, err;
};

// `prefix` goes before the program (a wrapper such as timeout).
inline Outcome Kvtr(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& prefix = {}) {
  std::vector<std::string> argv = prefix;
  argv.push_back(KVTR_BINARY);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ChildProcess child(argv, {"DISPLAY=", "ALSOFT_DRIVERS=", "ALSOFT_CONF=/nonexistent"});
  child.CloseInput();
  Outcome run;
  run.status = child.Wait(120.0);
  run.out = child.out();
  run.err = child.err();
  return run;
}

}  // namespace render_test
