#include "tests/e2e/private_display.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
  // Xvfb picks a free display number itself and writes it to its standard
  // output once it listens (-displayfd). Choosing a number here and asking
  // whether it answers would race: a server of another process (another test
  // run, or the host's when this runs in a chroot, whose /tmp hides its lock
  // file but not its socket) can answer in place of ours, which then fails
  // to start, and it goes away with that process in the middle of our test.
  const std::string numberFile =
      "/tmp/kvtr-e2e-xvfb-" + std::to_string(getpid()) + "-" + screenSize + ".display";
  ChildProcess::Options options;
  options.outputFile = numberFile;
  options.errorFile = "/dev/null";
  auto* xvfb = new ChildProcess;
  if (!xvfb->Start(
          {"Xvfb", "-displayfd", "1", "-screen", "0", screenSize + "x24", "-nolisten", "tcp"},
          options)) {
    delete xvfb;
    if (error) *error = "cannot start Xvfb";
    return false;
  }
  for (int i = 0; i < 500 && xvfb->running(); ++i) {
    std::ifstream in(numberFile);
    std::string number;
    if (std::getline(in, number) && !in.eof() && !number.empty()) {
      std::error_code ignored;
      std::filesystem::remove(numberFile, ignored);
      const std::string name = ":" + number;
      if (!Answers(name)) break;
      if (Servers().empty()) std::atexit(StopServers);
      Servers()[screenSize] = xvfb;
      chosen[screenSize] = name;
      setenv("DISPLAY", name.c_str(), 1);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  xvfb->Stop(std::chrono::milliseconds(2000));
  delete xvfb;
  std::error_code ignored;
  std::filesystem::remove(numberFile, ignored);
  if (error) *error = "Xvfb did not come up (-displayfd)";
  return false;
}
