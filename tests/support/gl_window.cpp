/*
 * Creates one hidden GLFW window on the first call, keeps its pointer for the life of the process
 * and makes its context current again on each later call. GLFW reports errors through a callback,
 * which leaves the latest one in a string for the failure messages to print.
 */
#include "tests/support/gl_window.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string lastGlfwError;

void KeepGlfwError(int code, const char* description) {
  lastGlfwError = std::to_string(code) + ": " + (description ? description : "");
}

GLFWwindow* OpenHiddenWindow() {
  if (!glfwInit()) return nullptr;
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
  GLFWwindow* window = glfwCreateWindow(640, 475, "test", nullptr, nullptr);
  // Ending GLFW here lets a second attempt begin with a fresh glfwInit().
  if (!window) glfwTerminate();
  return window;
}

}  // namespace

GLFWwindow* TestGlWindow() {
  static GLFWwindow* window = nullptr;
  static bool tried = false;
  if (!tried) {
    // Set before the attempt, so a failed start is not repeated: later calls go straight to the
    // failure below.
    tried = true;
    glfwSetErrorCallback(KeepGlfwError);
    window = OpenHiddenWindow();
    if (!window && std::getenv("DISPLAY")) {
      // Tests share the X server with other test processes; a connection
      // refused at a busy moment is tried once more, and said.
      std::fprintf(stderr, "no test window at first (GLFW error %s); trying again\n",
                   lastGlfwError.c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      window = OpenHiddenWindow();
    }
  }
  if (!window) {
    ADD_FAILURE() << "no OpenGL window (GLFW error " << lastGlfwError
                  << "): is DISPLAY set (scripts/test starts Xvfb)?";
    return nullptr;
  }
  glfwMakeContextCurrent(window);
  return window;
}
