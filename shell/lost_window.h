// Losing the display or the window from outside: the connection to the X
// server breaking (the server ending, a client killed with xkill) or the
// window destroyed by another client. Either way the application's
// Stopping() keeps the unsaved changes (a recovery file) and the process
// ends with status 1, so no tracker lives on invisibly or ends without
// its song. Installed by the start-up (the display) and the main loop
// (the window); main thread.
#pragma once

#include <GLFW/glfw3.h>

// After glfwInit: a broken connection ends the process as described.
void WatchForLostDisplay();
// Once the window is open: the window's own X errors (it was destroyed)
// are noted instead of ending the process on the spot.
void WatchForLostWindow(GLFWwindow* window);
// From the main loop: when the window has gone (noted, or found missing by
// a look at the server at most once a second), keeps the changes and ends.
void EndIfWindowLost(GLFWwindow* window, double now);
