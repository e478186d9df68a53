// The window zoom on the platform: the monitor under the window, its work
// area and content scale, and resizing and moving the window (the arithmetic
// is in shell/window_zoom.h).
#include <GLFW/glfw3.h>

#include <algorithm>

#include "graphics/gxtk_graphics.h"
#include "shell/game.h"

namespace {

// While its width is above 0, this box replaces the monitor's work area when ChangeWindowZoom
// limits the zoom; placing the window still uses the real work area.
DesktopBox limitAreaForTesting;

// The monitor that shows the desktop point, else the primary one; null when
// the platform reports none.
GLFWmonitor* MonitorAt(int x, int y) {
  int count = 0;
  GLFWmonitor** monitors = glfwGetMonitors(&count);
  for (int i = 0; monitors && i < count; ++i) {
    int left = 0, top = 0;
    glfwGetMonitorPos(monitors[i], &left, &top);
    const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
    // Left and top edges count as inside, right and bottom do not, so side-by-side monitors never
    // both claim a point: with one at 0 and 1920 wide, x = 1920 belongs to its neighbour.
    if (mode && x >= left && x < left + mode->width && y >= top && y < top + mode->height)
      return monitors[i];
  }
  return glfwGetPrimaryMonitor();
}

DesktopBox WorkArea(GLFWmonitor* monitor) {
  DesktopBox area;
  if (monitor) glfwGetMonitorWorkarea(monitor, &area.x, &area.y, &area.width, &area.height);
  return area;
}

// GLFW reports the position and size of the content area here, without title bar or borders, which
// is why ChangeWindowZoom asks for the frame separately.
DesktopBox PlaceOf(GLFWwindow* window) {
  DesktopBox place;
  glfwGetWindowPos(window, &place.x, &place.y);
  glfwGetWindowSize(window, &place.width, &place.height);
  return place;
}

// The window's centre decides, so a window straddling two monitors belongs to the one showing its
// middle.
GLFWmonitor* MonitorUnder(const DesktopBox& place) {
  return MonitorAt(place.x + place.width / 2, place.y + place.height / 2);
}

}  // namespace

// Works from the unzoomed base size, so the zoom now in effect does not sway the answer except
// through which monitor the window is on.
int KoGlfwGame::FittingWindowZoom() {
  GLFWmonitor* monitor = window ? MonitorUnder(PlaceOf(window)) : glfwGetPrimaryMonitor();
  if (!monitor) return kMinWindowZoom;
  float scaleX = 1, scaleY = 1;
  glfwGetMonitorContentScale(monitor, &scaleX, &scaleY);
  return FittingZoom(baseWidth, baseHeight, WorkArea(monitor), scaleX, scaleY);
}

void KoGlfwGame::ChangeWindowZoom(int zoom) {
  if (!window || glfwGetWindowMonitor(window)) return;
  const DesktopBox now = PlaceOf(window);
  int left = 0, top = 0, right = 0, bottom = 0;
  glfwGetWindowFrameSize(window, &left, &top, &right, &bottom);
  const DesktopBox area =
      limitAreaForTesting.width > 0 ? limitAreaForTesting : WorkArea(MonitorUnder(now));
  const int largest = LargestFittingZoom(baseWidth, baseHeight, left + right, top + bottom, area);
  zoom = std::clamp(zoom, kMinWindowZoom, largest);
  if (zoom == windowZoom) return;
  const DesktopBox next = ZoomedWindow(now, baseWidth * zoom, baseHeight * zoom,
                                       WorkArea(MonitorUnder(now)), zoomCentre);
  // Set before the resize because OnWindowSize divides by windowZoom: going from zoom 2 to 3 with
  // a base width of 640, the new 1920 pixels must give 640, not 960.
  windowZoom = zoom;
  windowWidth = baseWidth;
  windowHeight = baseHeight;
  glfwSetWindowSize(window, next.width, next.height);
  glfwSetWindowPos(window, next.x, next.y);
  if (graphicsDevice) graphicsDevice->SetWindowZoom(zoom);
}

void SetZoomLimitAreaForTesting(const DesktopBox& area) { limitAreaForTesting = area; }
