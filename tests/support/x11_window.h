// A small Xlib view of the display for the tests that look at a program's
// windows from outside: finds the windows of a process, reads their title
// and place on the screen, and sends the window manager's close request
// (WM_DELETE_WINDOW), which a bare Xvfb without a window manager never sends
// by itself.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

typedef struct _XDisplay Display;

struct WindowInfo {
  unsigned long id = 0;
  pid_t pid = 0;      // _NET_WM_PID, 0 when not set
  std::string title;  // _NET_WM_NAME, else WM_NAME
  int x = 0, y = 0;   // top-left corner in root coordinates
  int width = 0, height = 0;
  bool viewable = false;  // mapped and all its ancestors mapped
};

class X11Display {
 public:
  X11Display();  // opens $DISPLAY
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  bool ok() const { return display_ != nullptr; }
  int screenWidth() const;
  int screenHeight() const;

  // Every window below the root (any depth) that carries a _NET_WM_PID.
  std::vector<WindowInfo> ClientWindows();
  // Viewable client windows whose process is `pid` or one of its descendants.
  std::vector<WindowInfo> WindowsOf(pid_t pid, bool includeDescendants);
  // The first viewable window of the process, polled until seconds pass; 0 if none.
  unsigned long FindWindowOf(pid_t pid, double seconds);
  WindowInfo Describe(unsigned long window);
  // _NET_WM_NAME alone ("" when not set).
  std::string Title(unsigned long window);
  // Position of the window's inside on the root window, and its size.
  bool Geometry(unsigned long window, int& x, int& y, int& width, int& height);
  // Window that has the keyboard focus (0 for none or the root's pointer mode).
  unsigned long FocusedWindow();
  // Sends WM_PROTOCOLS / WM_DELETE_WINDOW to the window, as a window manager
  // does when its close button is pressed.
  bool SendCloseRequest(unsigned long window);
  // Grabs the server for `milliseconds`: every other client's next request
  // that waits for an answer stalls until then (a program's main loop
  // drawing and polling events), while its threads that do not talk to the
  // display (a sound mixer) run on.
  void HoldServer(int milliseconds);

 private:
  Display* display_ = nullptr;
};
