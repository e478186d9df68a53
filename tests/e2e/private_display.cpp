#include "tests/e2e/private_display.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "tests/support/child_process.h"

namespace {

bool Answers(const std::string& name) {
  Display* d = XOpenDisplay(name.c_str());
  if (!d) return false;
  XCloseDisplay(d);
  return true;
}

// One server per screen size, each living to the end of the process.
std::map<std::string, ChildProcess*>& Servers() {
  static std::map<std::string, ChildProcess*> servers;
  return servers;
}

// Ends the servers politely so that they remove their lock files and sockets.
void StopServers() {
  for (auto& entry : Servers()) {
    entry.second->Stop(std::chrono::milliseconds(2000));
    delete entry.second;
  }
  Servers().clear();
}

}  // namespace

bool UsePrivateDisplay(std::string* error, const std::string& screenSize) {
  static std::map<std::string, std::string> chosen;  // screen size -> display name
  auto known = chosen.find(screenSize);
  if (known != chosen.end()) {
    setenv("DISPLAY", known->second.c_str(), 1);
    return true;
  }
  if (const char* wanted = std::getenv("KVTR_E2E_DISPLAY")) {
    setenv("DISPLAY", wanted, 1);
    return true;
  }
  // Numbers above the ones scripts/common.sh takes for its own server.
  for (int n = 150; n < 250; ++n) {
    std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (std::filesystem::exists(lock) || std::filesystem::exists(socket)) continue;
    std::string name = ":" + std::to_string(n);
    auto* xvfb = new ChildProcess;
    if (!xvfb->Start({"Xvfb", name, "-screen", "0", screenSize + "x24", "-nolisten", "tcp"}, {})) {
      delete xvfb;
      if (error) *error = "cannot start Xvfb";
      return false;
    }
    for (int i = 0; i < 100 && xvfb->running(); ++i) {
      if (Answers(name)) {
        if (Servers().empty()) std::atexit(StopServers);
        Servers()[screenSize] = xvfb;
        chosen[screenSize] = name;
        setenv("DISPLAY", name.c_str(), 1);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    xvfb->Stop(std::chrono::milliseconds(2000));  // taken meanwhile, or too slow
    delete xvfb;
  }
  if (error) *error = "no free display number for Xvfb";
  return false;
}
