#include "tests/support/gl_window.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

GLFWwindow* TestGlWindow() {
  static GLFWwindow* window = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (glfwInit()) {
      glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
      glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
      window = glfwCreateWindow(640, 475, "test", nullptr, nullptr);
    }
  }
  if (!window) {
    ADD_FAILURE() << "no OpenGL window: is DISPLAY set (scripts/test starts Xvfb)?";
    return nullptr;
  }
  glfwMakeContextCurrent(window);
  return window;
}
