#include "shell/window_zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// Failures show the box, not its bytes.
void PrintTo(const DesktopBox& b, std::ostream* os) {
  *os << "(" << b.x << ", " << b.y << ") " << b.width << " x " << b.height;
}

namespace {

TEST(WindowZoom, FirstStartPicksTheLargestZoomThatFitsTheWorkArea) {
  const float nan = std::nanf("");
  const struct {
    int width, height;  // the work area
    float scaleX, scaleY;
    int zoom;
  } cases[] = {
      {1280, 1024, 1, 1, 1},  // 1280 x 950 would take all of it
      {1920, 1080, 1, 1, 1},  // 950 > 85 % of 1080
      {1920, 1200, 1, 1, 2},
      {2560, 1600, 1, 1, 2},
      {2560, 1440, 1, 1, 2},
      {3840, 2160, 1, 1, 3},  // 2560 x 1900 > 85 %
      {3840, 2200, 1, 1, 3},
      {5120, 2880, 1, 1, 4},
      {7680, 4320, 1, 1, 4},  // never above 4
      {640, 475, 1, 1, 1},    // never below 1
      {0, 0, 1, 1, 1},        // no work area reported
      // A content scale raises the zoom towards itself while the window
      // still fits the whole work area.
      {1920, 1080, 2, 2, 2},
      {1920, 1080, 1.5f, 1.5f, 2},
      {1920, 1080, 1.25f, 1.25f, 1},
      {1920, 1080, 1.5f, 1, 1},  // the smaller direction counts
      {1366, 768, 2, 2, 1},      // 950 > 768
      {1920, 1040, 2, 2, 2},     // a panel took 40 lines: still fits
      {1920, 940, 2, 2, 1},      // but not 950 high
      {3840, 2160, 2, 2, 3},     // never below the fitting zoom
      {3840, 2160, 4, 4, 4},
      {3840, 2160, 8, 8, 4},
      {3840, 2160, 0.5f, 0.5f, 3},
      {3840, 2160, nan, nan, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FittingZoom(640, 475, {0, 0, c.width, c.height}, c.scaleX, c.scaleY), c.zoom)
        << c.width << " x " << c.height << " at scale " << c.scaleX << ", " << c.scaleY;
  }
}

TEST(WindowZoom, StepsStopAtTheLargestWindowThatFitsTheWholeWorkArea) {
  struct {
    DesktopBox area;
    int frameWidth, frameHeight, largest;
  } rows[] = {
      {{0, 0, 1024, 768}, 0, 0, 1},              // 1280 x 950 does not fit
      {{0, 0, 1920, 1080}, 0, 0, 2},             // 1920 x 1425 would hide the bottom
      {{0, 27, 1920, 1053}, 2, 37, 2},           // a panel and a title bar
      {{0, 0, 1280, 950}, 0, 0, 2},              // exactly
      {{0, 0, 1280, 950}, 0, 1, 1},              // one line of frame too many
      {{0, 0, 3840, 2160}, 10, 40, 4},           // never above the largest zoom
      {{0, 0, 600, 400}, 0, 0, kMinWindowZoom},  // smaller than the window: still 1
      {{}, 0, 0, kMaxWindowZoom},                // unknown: no limit
  };
  for (const auto& r : rows)
    EXPECT_EQ(LargestFittingZoom(640, 475, r.frameWidth, r.frameHeight, r.area), r.largest)
        << r.area.width << "x" << r.area.height << " frame " << r.frameHeight;
}

TEST(WindowZoom, TheWindowKeepsItsCentreInsideTheWorkArea) {
  const DesktopBox screen{0, 0, 2560, 1600};
  const struct {
    DesktopBox now;
    int zoom;
    DesktopBox area;
    DesktopBox expected;
  } cases[] = {
      {{960, 562, 640, 475}, 2, screen, {640, 324, 1280, 950}},  // centre (1280, 799.5)
      {{960, 562, 640, 475}, 3, screen, {320, 87, 1920, 1425}},
      {{0, 0, 640, 475}, 2, screen, {0, 0, 1280, 950}},  // kept off the left and top edges
      {{1920, 1125, 640, 475}, 2, screen, {1280, 650, 1280, 950}},  // and the right and bottom
      {{960, 562, 640, 475}, 4, screen, {0, 0, 2560, 1900}},  // too high: top-left corner inside
      {{100, 100, 640, 475}, 2, {2560, 40, 1920, 1040}, {2560, 40, 1280, 950}},  // a second monitor
      {{-500, -300, 640, 475}, 2, {}, {-820, -538, 1280, 950}},  // no work area: centre kept
  };
  for (const auto& c : cases) {
    ZoomCentre centre;
    const DesktopBox got = ZoomedWindow(c.now, 640 * c.zoom, 475 * c.zoom, c.area, centre);
    EXPECT_EQ(got, c.expected) << "zoom " << c.zoom << " from " << ::testing::PrintToString(c.now);
  }
}

TEST(WindowZoom, ZoomingInAndOutAgainPutsTheWindowBack) {
  const DesktopBox screen{0, 0, 1280, 1024};
  const DesktopBox start{320, 274, 640, 475};  // centred at 1x: centre (640, 511.5)
  ZoomCentre centre;
  DesktopBox place = start;
  for (int zoom : {2, 3, 4, 2, 1})
    place = ZoomedWindow(place, 640 * zoom, 475 * zoom, screen, centre);
  EXPECT_EQ(place, start);

  // Moved by the user in between: its new centre counts.
  const DesktopBox moved{100, 200, 640, 475};
  place = ZoomedWindow(moved, 1280, 950, screen, centre);
  EXPECT_EQ(place, (DesktopBox{0, 0, 1280, 950}));
  EXPECT_EQ(ZoomedWindow(place, 640, 475, screen, centre), moved);
}

}  // namespace
