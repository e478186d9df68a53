// The real start-up, window and loop in a child process (the shell probe),
// looked at and driven from outside through the X server: placement and
// title, keys typed with xdotool, the window manager's close request, and
// the ways start-up fails.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_window.h"

namespace {

constexpr int kStatusFailed = 255;  // exit(-1)
const char* const kTitle = "KVTR Tracker v1.230v - by Orrinval Vorlaj";

ChildProcess* StartProbe(const std::string& mode, std::vector<std::string> env = {}) {
  env.push_back("ALSOFT_DRIVERS=null");
  return new ChildProcess({KVTR_SHELL_PROBE, mode}, env);
}

int Count(const std::string& text, const std::string& line) {
  int n = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

class ProbeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x11.ok()) << "no X display: is DISPLAY set?";
    probe.reset(StartProbe("run"));
    ASSERT_TRUE(probe->started());
    window = x11.FindWindowOf(probe->pid(), 20);
    ASSERT_NE(window, 0u) << probe->out();
  }
  X11Display x11;
  std::unique_ptr<ChildProcess> probe;
  unsigned long window = 0;
};

TEST_F(ProbeWindowTest, WindowIsCentredTitledAndClosesWithStatusZero) {
  EXPECT_EQ(x11.Title(window), kTitle);
  int x, y, width, height;
  ASSERT_TRUE(x11.Geometry(window, x, y, width, height));
  int rootWidth = x11.screenWidth(), rootHeight = x11.screenHeight();
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 475);
  EXPECT_EQ(x, (rootWidth - 640) / 2);
  EXPECT_EQ(y, (rootHeight - 475) / 2);

  // The hooks: Create, then the first Render before the first Update.
  ASSERT_TRUE(probe->WaitForOutput("update\n", 10));
  EXPECT_EQ(probe->out().substr(0, 20), "create\nrender\nupdate");

  x11.SendCloseRequest(window);
  EXPECT_EQ(probe->Wait(10), 0);
  EXPECT_FALSE(probe->timedOut());
  EXPECT_EQ(Count(probe->out(), "hit 432"), 0);  // ended inside the poll, before any update
}

TEST_F(ProbeWindowTest, TypedKeysReachTheInputDevice) {
  ASSERT_TRUE(probe->WaitForOutput("update\n", 10));
  ASSERT_TRUE(RunXdotool({"windowfocus", "--sync", std::to_string(window)}));
  ASSERT_TRUE(RunXdotool({"key", "a"}));
  EXPECT_TRUE(probe->WaitForOutput("char 97\n", 5)) << probe->out();
  EXPECT_EQ(Count(probe->out(), "hit 65\n"), 1);

  // Held past the auto-repeat delay: one hit, the character again and again.
  ASSERT_TRUE(RunXdotool({"keydown", "BackSpace"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  ASSERT_TRUE(RunXdotool({"keyup", "BackSpace"}));
  probe->WaitForOutput("never printed", 0.3);
  EXPECT_EQ(Count(probe->out(), "hit 8\n"), 1) << probe->out();
  EXPECT_GE(Count(probe->out(), "char 8\n"), 3) << probe->out();

  x11.SendCloseRequest(window);
  EXPECT_EQ(probe->Wait(10), 0);
}

TEST(ShellStartup, MissingDataFolderStillOpensTheWindow) {
  TempDir folder;  // a copy of the probe with no data folder beside it
  std::string copy = folder.File("kvtr_shell_probe");
  std::filesystem::copy_file(KVTR_SHELL_PROBE, copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  X11Display x11;
  ASSERT_TRUE(x11.ok());
  ChildProcess probe({copy, "run"}, {"ALSOFT_DRIVERS=null"});
  unsigned long window = x11.FindWindowOf(probe.pid(), 20);
  ASSERT_NE(window, 0u) << probe.out();
  EXPECT_TRUE(probe.WaitForOutput("update\n", 10)) << probe.out();
  x11.SendCloseRequest(window);
  EXPECT_EQ(probe.Wait(10), 0);
}

TEST(ShellStartup, FailuresAreReportedWithStatusMinusOne) {
  struct Case {
    const char* mode;
    const char* line;
  } cases[] = {
      {"second-app", "Tamarind Runtime Error : App has already been created\n"},
      {"throw-create", "Tamarind Runtime Error : Uncaught Tamarind Exception\n"},
      {"throw-start", "Tamarind Runtime Error : Uncaught Tamarind Exception\n"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ChildProcess> probe(StartProbe(c.mode));
    probe->CloseInput();  // the debugger prompt finds end of input
    EXPECT_EQ(probe->Wait(20), kStatusFailed) << c.mode;
    EXPECT_NE(probe->out().find(c.line), std::string::npos) << c.mode << ": " << probe->out();
  }
}

TEST(ShellStartup, NoDisplayMeansGlfwInitFailed) {
  std::unique_ptr<ChildProcess> probe(StartProbe("run", {"DISPLAY=", "WAYLAND_DISPLAY="}));
  EXPECT_EQ(probe->Wait(10), kStatusFailed);
  EXPECT_NE(probe->out().find("GLFW Error: err="), std::string::npos) << probe->out();
  EXPECT_NE(probe->out().find("glfwInit failed\n"), std::string::npos) << probe->out();
}

}  // namespace
