/*
 * Watches other programs' windows from outside through the one Xlib connection in display_.
 * FindWindowOf polls WindowsOf, which filters the list that ClientWindows gathers by walking the
 * window tree and calling Describe on windows that carry a process id. X errors are swallowed for
 * the whole process, so a window that vanishes midway shows up as an empty string, a false or a
 * WindowInfo left at its defaults. When the connection failed, display_ is null and the methods
 * that need it return early.
 */
#include "tests/support/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <thread>

#include "tests/support/child_process.h"

namespace {

// Reads a property as bytes; empty when missing.
std::string Property(Display* d, Window w, const char* name, Atom type) {
  // True asks for an existing atom only: if no client has ever named it, no window can have the
  // property.
  Atom atom = XInternAtom(d, name, True);
  if (atom == None) return "";
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, atom, 0, 1 << 16, False, type, &actualType, &format, &count, &after,
                         &data) != Success ||
      !data)
    return "";
  std::string out;
  if (format == 8) out.assign(reinterpret_cast<char*>(data), count);
  // A property of another type than asked for still gives Success but with count 0, so the count
  // is checked before a value is read.
  if (format == 32 && count > 0) {
    unsigned long v = *reinterpret_cast<unsigned long*>(data);  // Xlib hands 32-bit items as long
    out = std::to_string(v);
  }
  XFree(data);
  return out;
}

bool IsDescendantOf(pid_t pid, pid_t ancestor) {
  // A process counts as its own descendant. Ids of 1 and below end the climb, so a window without
  // a process id (0) matches nobody, and the depth limit ends it even if the parents formed a
  // loop.
  for (int depth = 0; pid > 1 && depth < 64; ++depth) {
    if (pid == ancestor) return true;
    pid = ParentOf(pid);
  }
  return false;
}

// Windows come and go while they are being looked at (a dialog closing, a
// program ending): a request on a window that has just gone is not an error
// here, and Xlib's default handler would end the test process.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

X11Display::X11Display() {
  XSetErrorHandler(IgnoreXErrors);
  // A busy shared server may refuse a connection for a moment.
  for (int attempt = 0; attempt < 20 && !display_; ++attempt) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

X11Display::~X11Display() {
  if (display_) XCloseDisplay(display_);
}

int X11Display::screenWidth() const {
  return display_ ? DisplayWidth(display_, DefaultScreen(display_)) : 0;
}
int X11Display::screenHeight() const {
  return display_ ? DisplayHeight(display_, DefaultScreen(display_)) : 0;
}

WindowInfo X11Display::Describe(unsigned long window) {
  WindowInfo info;
  info.id = window;
  if (!display_) return info;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display_, window, &attrs)) return info;
  info.width = attrs.width;
  info.height = attrs.height;
  info.viewable = attrs.map_state == IsViewable;
  // attrs.x and attrs.y are relative to the parent, so the window's own (0, 0) is translated to
  // the root instead. A borderless window at (4, 20) inside a frame at (100, 50) gives (104, 70).
  Window child = 0;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &info.x, &info.y,
                        &child);
  std::string pid = Property(display_, window, "_NET_WM_PID", XA_CARDINAL);
  info.pid = pid.empty() ? 0 : static_cast<pid_t>(std::stol(pid));
  info.title = Title(window);
  if (info.title.empty()) info.title = Property(display_, window, "WM_NAME", XA_STRING);
  return info;
}

std::string X11Display::Title(unsigned long window) {
  if (!display_) return "";
  return Property(display_, window, "_NET_WM_NAME", XInternAtom(display_, "UTF8_STRING", False));
}

bool X11Display::Geometry(unsigned long window, int& x, int& y, int& width, int& height) {
  if (!display_) return false;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display_, window, &attrs)) return false;
  Window child = 0;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  width = attrs.width;
  height = attrs.height;
  return true;
}

unsigned long X11Display::FindWindowOf(pid_t pid, double seconds) {
  if (!display_) return 0;
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The first look comes before the clock is checked, so even seconds = 0 searches once.
  do {
    std::vector<WindowInfo> windows = WindowsOf(pid, false);
    if (!windows.empty()) return windows.front().id;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < end);
  return 0;
}

std::vector<WindowInfo> X11Display::ClientWindows() {
  std::vector<WindowInfo> out;
  if (!display_) return out;
  XSync(display_, False);
  // Parents come before their children, and siblings in XQueryTree's order, bottom of the stack
  // first. A window gone by now fails the query, which ends only its own branch.
  std::function<void(Window)> walk = [&](Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, w, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
      if (!Property(display_, children[i], "_NET_WM_PID", XA_CARDINAL).empty())
        out.push_back(Describe(children[i]));
      walk(children[i]);
    }
    if (children) XFree(children);
  };
  walk(DefaultRootWindow(display_));
  return out;
}

std::vector<WindowInfo> X11Display::WindowsOf(pid_t pid, bool includeDescendants) {
  std::vector<WindowInfo> out;
  for (const WindowInfo& w : ClientWindows()) {
    // This also drops a window that vanished before Describe could read it, since viewable then
    // stays false.
    if (!w.viewable) continue;
    if (w.pid == pid || (includeDescendants && IsDescendantOf(w.pid, pid))) out.push_back(w);
  }
  return out;
}

unsigned long X11Display::FocusedWindow() {
  if (!display_) return 0;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  // None is 0 and PointerRoot is 1, so neither special value is taken for a window id.
  return focus <= PointerRoot ? 0 : focus;
}

bool X11Display::SendCloseRequest(unsigned long window) {
  if (!display_) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window. A nonzero
  // result says only that the event could be encoded, not that the program received or obeyed it.
  Status sent = XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
  return sent != 0;
}

void X11Display::HoldServer(int milliseconds) {
  if (!display_) return;
  XGrabServer(display_);
  // Requests wait in a local buffer; without this sync the grab might not reach the server until
  // after the sleep. The sync after the ungrab likewise ensures that the server is released before
  // returning.
  XSync(display_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  XUngrabServer(display_);
  XSync(display_, False);
}
