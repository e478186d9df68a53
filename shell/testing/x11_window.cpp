/*
 * Looks at another process's window over one Xlib connection, opened by the constructor and closed
 * by the destructor. FindWindowOf polls the root window's children until one has the wanted
 * process id and is viewable; the title, geometry and close calls take the window it returns.
 * Those calls use the connection unchecked, so connected() must be true first.
 */
#include "shell/testing/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

long PidOf(Display* display, Window window) {
  // Looks the atom up without creating it: while no client has named it, no window can carry the
  // property.
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  if (pidAtom == None) return -1;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    // Xlib hands over format 32 items as longs, even where a long has 64 bits.
    if (count == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

}  // namespace

X11Probe::X11Probe() : display_(XOpenDisplay(nullptr)) {}

X11Probe::~X11Probe() {
  if (display_) XCloseDisplay(display_);
}

unsigned long X11Probe::FindWindowOf(pid_t pid, double seconds) {
  if (!display_) return 0;
  double end = Seconds() + seconds;
  do {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // A window that exists but is not yet mapped is passed over, so polling goes on until it
        // can be seen.
        if (PidOf(display_, children[i]) == pid &&
            XGetWindowAttributes(display_, children[i], &attributes) &&
            attributes.map_state == IsViewable) {
          found = children[i];
        }
      }
      if (children) XFree(children);
    }
    if (found) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (Seconds() < end);
  return 0;
}

std::string X11Probe::Title(unsigned long window) {
  Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  Atom nameAtom = XInternAtom(display_, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  // The length counts 32-bit units, so 1024 admits up to 4096 bytes of title.
  if (XGetWindowProperty(display_, window, nameAtom, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

bool X11Probe::Geometry(unsigned long window, int& x, int& y, int& width, int& height) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes)) return false;
  Window child;
  // The attributes hold a position relative to the parent, so the inside's corner (0, 0) is
  // translated to the root window instead.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  width = attributes.width;
  height = attributes.height;
  return true;
}

void X11Probe::RootSize(int& width, int& height) {
  width = DisplayWidth(display_, DefaultScreen(display_));
  height = DisplayHeight(display_, DefaultScreen(display_));
}

void X11Probe::SendDeleteRequest(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  // No reply is awaited here, so without the flush the request could stay in Xlib's buffer.
  XFlush(display_);
}
