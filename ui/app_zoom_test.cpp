// The window zoom in the running tracker: Ctrl + Plus / Minus step it
// between 1 and 4 and remember it, a restart brings it back, a first start
// takes what fits the monitor; and the zoomed window shows the very frames
// of 1x, with every pixel as a block, also while only changed parts of the
// screen are drawn again.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graphics/gxtk_graphics.h"
#include "shell/game.h"
#include "shell/input_device.h"
#include "shell/window_zoom.h"
#include "song/song.h"
#include "tests/support/temp_dir.h"
#include "ui/editor_state.h"
#include "ui/remembered_settings.h"
#include "ui/screen.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

class ZoomTest : public TrackerTest {
 protected:
  // The test display may be smaller than a 4x window: a work area that
  // takes every zoom, unless a test says otherwise.
  void SetUp() override {
    SetZoomLimitAreaForTesting({0, 0, 640 * kMaxWindowZoom, 475 * kMaxWindowZoom});
    TrackerTest::SetUp();
  }
  void TearDown() override {
    graphicsDevice->SetKeepScreen(false);
    currentGame->ChangeWindowZoom(1);
    SetZoomLimitAreaForTesting({});
  }

  void ControlKey(int code) {
    app.KeyDown(KeyControl);
    app.PressKey(code);
    app.Update();
    app.KeyUp(KeyControl);
  }

  static void ExpectWindowOfZoom(int zoom, const std::string& what) {
    int width = 0, height = 0;
    glfwGetWindowSize(glfwGetCurrentContext(), &width, &height);
    EXPECT_EQ(currentGame->WindowZoom(), zoom) << what;
    EXPECT_EQ(width, 640 * zoom) << what;
    EXPECT_EQ(height, 475 * zoom) << what;
    EXPECT_EQ(currentGame->WindowWidth(), 640) << what;  // the application's screen
    EXPECT_EQ(currentGame->WindowHeight(), 475) << what;
  }
};

TEST_F(ZoomTest, ControlPlusAndMinusStepTheZoomAndItIsRemembered) {
  ExpectWindowOfZoom(currentGame->FittingWindowZoom(), "first start");
  currentGame->ChangeWindowZoom(1);

  const struct {
    int key;
    bool control;
    int zoom;
  } steps[] = {
      {KeyPlus, true, 2},        {KeyNumAdd, true, 3},
      {KeyPlus, true, 4},        {KeyPlus, true, 4},
      {KeyMinus, true, 3},       {KeyNumSubtract, true, 2},
      {KeyPlus, false, 2},       {KeyNumAdd, false, 2},
      {KeyMinus, false, 2},      {'Z', true, 2},
      {KeyMinus, true, 1},       {KeyMinus, true, 1},
      {KeyNumSubtract, true, 1}, {KeyPlus, true, 2},
  };
  int n = 0;
  for (const auto& s : steps) {
    const std::string what = "step " + std::to_string(++n);
    if (s.control)
      ControlKey(s.key);
    else {
      app.PressKey(s.key);
      app.Update();
    }
    ExpectWindowOfZoom(s.zoom, what);
    EXPECT_EQ(RememberedZoom(), s.zoom) << what;
  }
  EXPECT_EQ(TempDir::Read(TrackerDriver::StateFile()), "kvtr settings\nlayout=DE\nzoom=2\n");

  // A new run starts at the remembered zoom, not the fitting one.
  ControlKey(KeyPlus);
  TrackerDriver::Restart();
  ExpectWindowOfZoom(3, "after a restart");

  // Without a remembered zoom the next start fits the monitor again.
  app.Reset();
  ExpectWindowOfZoom(currentGame->FittingWindowZoom(), "state file removed");
}

// On a 1024 x 768 screen no step goes past 1x, and a remembered 3x starts
// at 1x; the remembered zoom stays for a larger screen.
TEST_F(ZoomTest, StepsAndTheRememberedZoomStopAtTheLargestThatFits) {
  ControlKey(KeyPlus);
  ControlKey(KeyPlus);
  ExpectWindowOfZoom(3, "on a large screen");
  SetZoomLimitAreaForTesting({0, 0, 1024, 768});
  TrackerDriver::Restart();
  ExpectWindowOfZoom(1, "remembered 3x on a small screen");
  ControlKey(KeyPlus);
  ExpectWindowOfZoom(1, "ctrl+plus on a small screen");
  EXPECT_EQ(RememberedZoom(), 3);
  SetZoomLimitAreaForTesting({0, 0, 1920, 1080});
  ControlKey(KeyPlus);
  ExpectWindowOfZoom(2, "ctrl+plus on a 1080-line screen");
  ControlKey(KeyPlus);
  ExpectWindowOfZoom(2, "no 1425-line window on it");
}

// Every window pixel against the 1x frame of the same state, drawn whole.
class ZoomedFramesTest : public ZoomTest {
 protected:
  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      app.Update();
      app.Render();
    }
  }

  void ExpectBlocksOfTheFullRedraw(int zoom, const std::string& what) {
    app.Render();
    const PixelBlock zoomed = TrackerDriver::WindowPixels();
    currentGame->ChangeWindowZoom(1);
    app.Render();
    const PixelBlock at1x = TrackerDriver::WindowPixels();
    currentGame->ChangeWindowZoom(zoom);
    ASSERT_EQ(zoomed.width, 640 * zoom) << what;
    ASSERT_EQ(zoomed.height, 475 * zoom) << what;
    ASSERT_EQ(at1x.width, 640) << what;
    size_t differing = 0;
    for (int y = 0; y < zoomed.height; ++y)
      for (int x = 0; x < zoomed.width; ++x)
        differing += zoomed.At(x, y) != at1x.At(x / zoom, y / zoom);
    EXPECT_EQ(differing, 0u) << what;
  }
};

TEST_F(ZoomedFramesTest, EditingAndPlayingAtZoomTwoAndThree) {
  // The first start of the process picks the zoom that fits the monitor (4
  // on a large one): begin from 1 so that Ctrl + Plus steps to 2 and 3.
  currentGame->ChangeWindowZoom(1);
  graphicsDevice->SetKeepScreen(true);
  for (int zoom : {2, 3}) {
    const std::string at = " at zoom " + std::to_string(zoom);
    const ScreenRedraws before = ScreenRedrawCounts();
    ControlKey(KeyPlus);
    ASSERT_EQ(currentGame->WindowZoom(), zoom);
    Step();
    app.PressKey(KeySpace);  // Editing
    Step();
    for (char note : std::string("qwe5rt")) {
      app.Type(std::string(1, note));
      Step();
    }
    app.Click(100, 200);  // a cell of voice 2, by the application's own coordinates
    Step();
    app.Type("u");
    Step();
    ExpectBlocksOfTheFullRedraw(zoom, "after typing notes" + at);
    app.KeyDown(KeyShift);  // a selection over two voices and three lines
    for (int key : {KeyUp, KeyUp, KeyLeft}) {
      app.PressKey(key);
      Step();
    }
    app.KeyUp(KeyShift);
    ExpectBlocksOfTheFullRedraw(zoom, "selection" + at);
    app.PressKey(KeySpace);
    Step();
    app.PressKey(KeyF1);  // play: rows scroll, meters jump and fall
    Step(20);
    ExpectBlocksOfTheFullRedraw(zoom, "playing" + at);
    EXPECT_GE(ScreenRedrawCounts().scrolled - before.scrolled, 4) << at;  // rows moved
    app.PressKey(KeyF3);  // the help page over the pattern
    Step(3);
    ExpectBlocksOfTheFullRedraw(zoom, "help page" + at);
    app.PressKey(KeyEscape);
    app.PressKey(KeyF1);
    Step(3);
    EXPECT_GT(ScreenRedrawCounts().inParts - before.inParts, 10) << at;  // mostly in parts
  }
}

}  // namespace
}  // namespace tracker_test
