// The real dialogs on the display with the shell's focus hooks: xdotool
// answers a zenity question and a zenity file chooser while the test's window
// waits, and the window must have the keyboard focus again afterwards.
#include "shell/dialog_focus.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "storage/child_process.h"
#include "storage/dialogs.h"
#include "tests/support/temp_dir.h"

namespace {

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    if (access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string FindWindow(const std::string& title) {
  ChildOutcome found = RunChild({"xdotool", "search", "--onlyvisible", "--name", title});
  return Trimmed(found.output.substr(0, found.output.find('\n')));
}

using Commands = std::vector<std::vector<std::string>>;

// Waits for the dialog window titled title, focuses it and sends the keys,
// again while the dialog stays open (GTK may drop keys typed while it is
// still setting up). If it never closes, Escape ends it so that the test
// fails instead of hanging.
void Answer(const std::string& title, const Commands& commands) {
  std::string window;
  for (int tries = 0; tries < 150 && window.empty(); ++tries) {
    window = FindWindow(title);
    if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (int attempt = 0; attempt < 4 && !window.empty(); ++attempt) {
    RunChild({"xdotool", "windowfocus", "--sync", window});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (auto& command : commands) RunChild(command);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    window = FindWindow(title);
  }
  for (int tries = 0; tries < 20 && !window.empty(); ++tries) {
    RunChild({"xdotool", "windowfocus", window});
    RunChild({"xdotool", "key", "Escape"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    window = FindWindow(title);
  }
}

bool FocusComesBack(GLFWwindow* window) {
  for (int tries = 0; tries < 100; ++tries) {
    glfwPollEvents();
    if (glfwGetWindowAttrib(window, GLFW_FOCUSED)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(ZenityOnDisplay, QuestionAndFileChooserAnsweredByKeys) {
  if (!OnPath("zenity") || !OnPath("xdotool")) GTEST_SKIP() << "zenity or xdotool missing";
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display (DISPLAY=:99)";
  setenv("GSETTINGS_BACKEND", "memory", 0);
  ASSERT_TRUE(glfwInit());
  InstallDialogFocusHooks();
  GLFWwindow* window = glfwCreateWindow(320, 200, "kvtr dialog owner", nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  glfwMakeContextCurrent(window);
  ASSERT_TRUE(FocusComesBack(window));

  std::thread question(Answer, "KVTR question check", Commands{{"xdotool", "key", "Return"}});
  EXPECT_TRUE(AskOkCancel(u"KVTR question check", u"Continue?", false));
  question.join();
  EXPECT_EQ(savedFocusWindow, window);
  EXPECT_TRUE(FocusComesBack(window));

  TempDir dir;
  std::string song = dir.Write("songs/chosen tune.dat", "VTR1");
  // Ctrl+L opens the location field, Ctrl+A replaces whatever it holds.
  std::thread chooser(Answer, "KVTR chooser check",
                      Commands{{"xdotool", "key", "ctrl+l"},
                               {"sleep", "0.3"},
                               {"xdotool", "key", "ctrl+a"},
                               {"xdotool", "type", "--delay", "20", song},
                               {"sleep", "0.3"},
                               {"xdotool", "key", "Return"}});
  String chosen =
      ChooseFile(u"KVTR chooser check", u"SongData:dat", false, FromLatin1(dir.path() + "/songs/"));
  chooser.join();
  EXPECT_EQ(chosen, FromLatin1(song));
  EXPECT_TRUE(FocusComesBack(window));

  // GLFW stays initialised to the end of the process, as in the program:
  // glfwTerminate closes the display, the GL vendor library is unloaded with
  // it, and what that library still holds through its globals would then
  // show as a leak under LeakSanitizer.
  glfwDestroyWindow(window);
}

}  // namespace
