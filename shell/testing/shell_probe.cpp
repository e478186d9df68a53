// A child process for the shell's start-up and window tests: the real
// start-up and main loop with a small application that reports on standard
// output what its hooks see. The first argument picks a variant:
//   run          print "create", the first "render" and "update", then per
//                update every key hit ("hit <code>") and typed character
//                ("char <code>")
//   second-app   build a second application object in Create
//   throw-create throw an uncaught object from Create
//   throw-start  throw an uncaught object while the globals are set up
#include <cstdio>
#include <string>

#include "shell/app.h"
#include "shell/game.h"
#include "shell/input_device.h"
#include "shell/startup.h"

namespace {

std::string mode;

class ProbeApp : public c_App {
 public:
  int Create() override {
    Say("create");
    currentGame->ChangeUpdateRate(51);
    if (mode == "second-app") new ProbeApp();
    if (mode == "throw-create") throw ThrowableObject();
    return 0;
  }
  int Update() override {
    if (updates++ == 0) Say("update");
    for (int code = 1; code < 512; ++code) {
      for (int i = inputDevice->KeyHits(code); i > 0; --i) Say("hit " + std::to_string(code));
    }
    while (int ch = inputDevice->NextTypedChar()) Say("char " + std::to_string(ch));
    return 0;
  }
  int Render() override {
    if (renders++ == 0) Say("render");
    return 0;
  }

 private:
  static void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
  int updates = 0, renders = 0;
};

void InitProbeGlobals() {
  if (mode == "throw-start") throw ThrowableObject();
}

void CreateProbe() { new ProbeApp(); }

}  // namespace

int main(int argc, char** argv) {
  mode = argc > 1 ? argv[1] : "run";
  return RunApplication(InitProbeGlobals, CreateProbe);
}
