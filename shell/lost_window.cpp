#include "shell/lost_window.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "shell/app.h"

namespace {

Window watchedWindow = 0;
XErrorHandler otherErrors = nullptr;
bool windowLost = false;
double nextLook = 0;

[[noreturn]] void KeepChangesAndEnd(const char* what) {
  std::fprintf(stderr, "kvtr: %s; unsaved changes are kept for the next start\n", what);
  if (appInstance) appInstance->Stopping();
  std::fflush(nullptr);
  // No exit handlers: they may talk to the display that is gone.
  _exit(1);
}

int OnConnectionLost(Display*) { KeepChangesAndEnd("the connection to the display was lost"); }

// A destroyed window answers every request about it with BadWindow or
// BadDrawable; requests about its GL drawable (an id of its own) fail with
// BadMatch or an extension's error. Those are noted, and the next loop pass
// looks whether the window is still there; other errors are Xlib's (which
// end the process).
int OnXError(Display* display, XErrorEvent* error) {
  const int code = error->error_code;
  const bool aboutWindows =
      code == BadWindow || code == BadDrawable || code == BadMatch || code >= FirstExtensionError;
  if (watchedWindow == 0 || !aboutWindows) return otherErrors ? otherErrors(display, error) : 0;
  if (error->resourceid == watchedWindow && code != BadMatch) windowLost = true;
  if (!windowLost)
    std::fprintf(stderr, "kvtr: X error %d (request %d.%d) on 0x%lx\n", code, error->request_code,
                 error->minor_code, error->resourceid);
  nextLook = 0;
  return 0;
}

}  // namespace

void WatchForLostDisplay() { XSetIOErrorHandler(OnConnectionLost); }

void WatchForLostWindow(GLFWwindow* window) {
  if (!window || !glfwGetX11Display()) return;
  watchedWindow = glfwGetX11Window(window);
  XErrorHandler previous = XSetErrorHandler(OnXError);
  if (previous != OnXError) otherErrors = previous;
}

void EndIfWindowLost(GLFWwindow* window, double now) {
  Display* display = glfwGetX11Display();
  if (!window || !display || watchedWindow == 0) return;
  if (!windowLost && now >= nextLook) {
    nextLook = now + 1.0;
    // The window library puts the default handler back after its own
    // requests; ours goes in again for the look.
    WatchForLostWindow(window);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, watchedWindow, &attributes)) windowLost = true;
    XSync(display, False);
  }
  if (windowLost) KeepChangesAndEnd("the window was destroyed from outside");
}
