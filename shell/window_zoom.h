// Window zoom arithmetic, without the platform: the zoom a first start picks
// for a monitor, and where a window goes when its zoom changes. The GLFW side
// (KoGlfwGame::FittingWindowZoom and ChangeWindowZoom, shell/game.h) reads
// the monitor and moves the window; the tracker's zoom keys and remembered
// zoom are in ui/window_zoom.h. Pure functions, any thread.
#pragma once

constexpr int kMinWindowZoom = 1;
constexpr int kMaxWindowZoom = 4;

// A rectangle of the desktop in screen coordinates.
struct DesktopBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DesktopBox& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

// The largest zoom whose window (width x height at zoom 1) fits in 85 % of
// the monitor's work area, at least kMinWindowZoom. A content scale above 1
// means the desktop draws everything that much larger (on X11, Xft.dpi over
// 96; screen coordinates stay pixels there): the user wants bigger windows,
// so the zoom is raised towards the scale rounded to a whole number, as far
// as the window still fits the whole work area.
int FittingZoom(int width, int height, const DesktopBox& workArea, float contentScaleX,
                float contentScaleY);

// The largest zoom whose window (width x height at zoom 1, plus the
// frame's width and height that the window manager adds) fits the whole
// work area, at least kMinWindowZoom; kMaxWindowZoom when the work area is
// unknown (empty). Zoom steps and a remembered zoom stop there, so the
// title bar and the window's bottom line stay on the screen.
int LargestFittingZoom(int width, int height, int frameWidth, int frameHeight,
                       const DesktopBox& workArea);

// Test seam: the work area that LargestFittingZoom is given instead of the
// monitor's (an empty one: the monitor's again), so that zoom steps can be
// tried on a display of any size.
void SetZoomLimitAreaForTesting(const DesktopBox& area);

// The centre a window was last zoomed around (twice its coordinates, so no
// half pixel is lost) and the place that gave it. A window still at that
// place keeps that centre, so zooming in and out again puts it back where it
// was, even where the work area's edge moved it meanwhile.
struct ZoomCentre {
  bool known = false;
  long long x2 = 0, y2 = 0;
  DesktopBox placed;
};

// The window `now` resized to width x height around its centre, then moved
// into the work area as far as it fits: a window larger than the work area
// keeps its top-left corner (and title bar) inside it. An empty work area
// (unknown) moves nothing.
DesktopBox ZoomedWindow(const DesktopBox& now, int width, int height, const DesktopBox& workArea,
                        ZoomCentre& centre);
