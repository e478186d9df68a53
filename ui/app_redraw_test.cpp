// The tracker's screen drawn the way the main loop draws it: on the screen
// the render device keeps, only where the picture changed, with the
// pattern's lines moved when it scrolled. Over a seeded random run of edits,
// cursor moves, playing and stopping, song positions, zoom 1 to 4, the help
// page, voice switches and status texts, every presented frame is read back
// from the window and must equal a full redraw of the same state, pixel for
// pixel. KVTR_REDRAW_SEED=<seed> repeats a run.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "graphics/gxtk_graphics.h"
#include "shell/game.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "ui/editor_state.h"
#include "ui/screen.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

class RedrawTest : public TrackerTest {
 protected:
  void SetUp() override {
    TrackerTest::SetUp();
    currentGame->ChangeWindowZoom(1);
    graphicsDevice->SetKeepScreen(true);
  }
  void TearDown() override {
    graphicsDevice->SetKeepScreen(false);
    currentGame->ChangeWindowZoom(1);
  }

  // The frame as presented: the kept back buffer whose changed box the
  // device copied to the window, or the back buffer the caller would swap.
  static PixelBlock Shown() { return TrackerDriver::WindowPixels(); }

  // One update and the frame after it, as a pass of the main loop; the frame
  // as shown, then the same state drawn whole.
  void StepAndCompare(const std::string& what) {
    app.Update();
    app.Render();
    const PixelBlock shown = Shown();
    graphicsDevice->InvalidateFrame();
    app.Render();
    const PixelBlock whole = Shown();
    ASSERT_EQ(shown.argb.size(), whole.argb.size()) << what;
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < whole.argb.size(); ++i) {
      if (shown.argb[i] == whole.argb[i]) continue;
      if (differing++ == 0) first = i;
    }
    ASSERT_EQ(differing, 0u) << what << ": first at x " << first % whole.width << ", y "
                             << first / whole.width;
    ++compared_;
  }

  int compared_ = 0;
};

TEST_F(RedrawTest, EveryFrameOfARandomSessionEqualsAFullRedraw) {
  unsigned seed = std::random_device{}();
  if (const char* fixed = std::getenv("KVTR_REDRAW_SEED")) seed = std::strtoul(fixed, nullptr, 10);
  SCOPED_TRACE("seed " + std::to_string(seed) + " (KVTR_REDRAW_SEED repeats it)");
  std::mt19937 random(seed);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::string notes = "qwe5rtzu7i9opysxdcvgbhnjm<.";
  const int moves[] = {KeyUp, KeyDown, KeyLeft, KeyRight, KeyTab};
  const ScreenRedraws before = ScreenRedrawCounts();

  ASSERT_NO_FATAL_FAILURE(StepAndCompare("first frame"));
  for (int step = 0; step < 260; ++step) {
    std::string what = "step " + std::to_string(step) + ": ";
    switch (below(13)) {
      case 0:
      case 1: {
        const char note = notes[below(static_cast<int>(notes.size()))];
        what += std::string("note ") + note;
        app.Type(std::string(1, note));
        break;
      }
      case 2:
        what += "cursor";
        app.PressKey(moves[below(5)]);
        break;
      case 3:
        what += "edit / standby";
        app.PressKey(KeySpace);
        break;
      case 4:
        what += "play / stop";
        app.PressKey(below(2) ? KeyF1 : KeyF2);
        break;
      case 5:
        what += "song position";
        app.PressKey(below(2) ? KeyPageUp : KeyPageDown);
        break;
      case 6: {
        const int zoom = 1 + below(4);
        what += "zoom " + std::to_string(zoom);
        currentGame->ChangeWindowZoom(zoom);
        break;
      }
      case 7:
        what += "help page";
        app.PressKey(KeyF3);
        break;
      case 8:
        what += "voice switch";
        app.PressKey(KeyF5 + below(4));
        break;
      case 9:
        what += "status";
        statusText = below(2) ? String(u"Saved.") : String(static_cast<size_t>(below(20)), u'x');
        break;
      case 10:
        what += "instrument";
        currentInstrument = 1 + below(15);
        instrumentDescriptions[currentInstrument] = String(static_cast<size_t>(below(12)), u'i');
        break;
      case 11:
        what += "selection";
        app.KeyDown(KeyShift);
        app.PressKey(below(2) ? (below(2) ? KeyDown : KeyUp) : (below(2) ? KeyRight : KeyLeft));
        ASSERT_NO_FATAL_FAILURE(StepAndCompare(what));  // Shift held through the update
        app.KeyUp(KeyShift);
        continue;
      default: {
        // A run of frames: rows scroll while playing, meters fall.
        const int frames = 1 + below(12);
        for (int i = 0; i < frames; ++i)
          ASSERT_NO_FATAL_FAILURE(StepAndCompare(what + "run, frame " + std::to_string(i)));
        continue;
      }
    }
    ASSERT_NO_FATAL_FAILURE(StepAndCompare(what));
  }
  // A last run while playing with the pattern in view, so that rows are
  // moved whatever the sequence was.
  if (helpPageOpen) app.PressKey(KeyEscape);
  if (transportState != kPlaying) app.PressKey(KeyF1);
  for (int i = 0; i < 40; ++i)
    ASSERT_NO_FATAL_FAILURE(StepAndCompare("last run, frame " + std::to_string(i)));
  // Most frames were drawn in parts, some not at all, and rows were moved.
  const ScreenRedraws& after = ScreenRedrawCounts();
  EXPECT_GT(after.inParts - before.inParts, compared_ / 4);
  EXPECT_GT(after.kept - before.kept, 0);
  EXPECT_GT(after.scrolled - before.scrolled, 0);
}

}  // namespace
}  // namespace tracker_test
