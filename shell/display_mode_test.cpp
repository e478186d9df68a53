/*
 * Checks EnumerateDisplayModes through the two globals it fills, once with repeated sizes and a
 * desktop mode, once with neither.
 */
#include "shell/display_mode.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayModes, FirstModeOfEachSizeInPlatformOrder) {
  std::vector<KoDisplayMode*> modes = {new KoDisplayMode(800, 600), new KoDisplayMode(640, 480),
                                       new KoDisplayMode(800, 600), new KoDisplayMode(1280, 1024),
                                       new KoDisplayMode(640, 480)};
  KoDisplayMode desktop(1280, 1024);
  // The screen size differs from the desktop mode, so the last two checks show that the reported
  // mode wins.
  EnumerateDisplayModes(modes, &desktop, 640, 475);
  ASSERT_EQ(displayModeList.size(), 3u);
  EXPECT_EQ(displayModeList[0]->width, 800);
  EXPECT_EQ(displayModeList[1]->height, 480);
  EXPECT_EQ(displayModeList[2]->width, 1280);
  EXPECT_EQ(desktopDisplayMode->width, 1280);
  EXPECT_EQ(desktopDisplayMode->height, 1024);
}

TEST(DisplayModes, NoDesktopModeFallsBackToTheScreenSize) {
  // The globals outlive each test, so the empty list expected here also depends on the function
  // clearing earlier entries.
  EnumerateDisplayModes({}, nullptr, 640, 475);
  EXPECT_TRUE(displayModeList.empty());
  EXPECT_EQ(desktopDisplayMode->width, 640);
  EXPECT_EQ(desktopDisplayMode->height, 475);
}

}  // namespace
