// A real OpenGL context for tests: one hidden 640 x 475 GLFW window made
// current on first use and kept for the whole test process. Needs a display
// (scripts/test starts Xvfb when there is none).
#pragma once

struct GLFWwindow;

// The shared test window, created on first call; its context is current.
// Fails the calling test (and returns null) when no display is available.
GLFWwindow* TestGlWindow();
