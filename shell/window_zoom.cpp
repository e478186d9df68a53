/*
 * Works out window zooms and positions from plain numbers. Both zoom functions start at the
 * smallest zoom and step up while the next one still fits, so a window too big for the area still
 * gets zoom 1. ZoomedWindow carries the caller's ZoomCentre from one call to the next.
 */
#include "shell/window_zoom.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFittingPercent = 85;

// Cross-multiplied in 64 bits, so nothing is rounded: 475 lines at zoom 2 in 1200 give 95000 <=
// 102000 at 85 percent.
bool Fits(int width, int height, int zoom, const DesktopBox& area, int percent) {
  return 100LL * width * zoom <= 1LL * percent * area.width &&
         100LL * height * zoom <= 1LL * percent * area.height;
}

// Rounds towards minus infinity, as the centre may lie left of the desktop's origin.
int HalfOf(long long twice) { return static_cast<int>(twice >= 0 ? twice / 2 : (twice - 1) / 2); }

// Start of a span of `size` moved into [start, start + length) as far as it fits.
int Within(int position, int size, int start, int length) {
  if (length <= 0) return position;
  if (size >= length) return start;
  return std::clamp(position, start, start + length - size);
}

}  // namespace

int FittingZoom(int width, int height, const DesktopBox& workArea, float contentScaleX,
                float contentScaleY) {
  int zoom = kMinWindowZoom;
  while (zoom < kMaxWindowZoom && Fits(width, height, zoom + 1, workArea, kFittingPercent)) ++zoom;
  const float scale = std::min(contentScaleX, contentScaleY);
  if (!(scale > 1.0f)) return zoom;  // also a scale that is not a number
  // Rounds 1.5 to 2 and 1.25 to 1; the limit comes before the cast, as a huge scale would not fit
  // an int.
  const int wanted = static_cast<int>(std::min(std::floor(scale + 0.5f), 1.0f * kMaxWindowZoom));
  while (zoom < wanted && Fits(width, height, zoom + 1, workArea, 100)) ++zoom;
  return zoom;
}

int LargestFittingZoom(int width, int height, int frameWidth, int frameHeight,
                       const DesktopBox& workArea) {
  if (workArea.width <= 0 || workArea.height <= 0) return kMaxWindowZoom;
  int zoom = kMinWindowZoom;
  while (zoom < kMaxWindowZoom && 1LL * width * (zoom + 1) + frameWidth <= workArea.width &&
         1LL * height * (zoom + 1) + frameHeight <= workArea.height)
    ++zoom;
  return zoom;
}

DesktopBox ZoomedWindow(const DesktopBox& now, int width, int height, const DesktopBox& workArea,
                        ZoomCentre& centre) {
  // A window not where the last call put it was moved or resized since, so its present centre
  // replaces the remembered one.
  if (!centre.known || !(now == centre.placed)) {
    centre.known = true;
    centre.x2 = 2LL * now.x + now.width;
    centre.y2 = 2LL * now.y + now.height;
  }
  DesktopBox next;
  next.width = width;
  next.height = height;
  next.x = Within(HalfOf(centre.x2 - width), width, workArea.x, workArea.width);
  next.y = Within(HalfOf(centre.y2 - height), height, workArea.y, workArea.height);
  centre.placed = next;
  return next;
}
