// Looks at a test child's window from outside, through Xlib: finds it by
// process id, reads its title and placement, and sends it the window
// manager's close request (a bare X server has no window manager to do it).
#pragma once

#include <sys/types.h>

#include <string>

class X11Probe {
 public:
  X11Probe();  // opens $DISPLAY
  ~X11Probe();
  bool connected() const { return display_ != nullptr; }

  // The viewable top-level window of the process, polled until seconds pass; 0 if none.
  unsigned long FindWindowOf(pid_t pid, double seconds);

  std::string Title(unsigned long window);
  // Position of the window's inside on the root window, and its size.
  bool Geometry(unsigned long window, int& x, int& y, int& width, int& height);
  void RootSize(int& width, int& height);
  // The WM_DELETE_WINDOW client message, as a window manager sends it.
  void SendDeleteRequest(unsigned long window);

 private:
  struct _XDisplay* display_;
};
