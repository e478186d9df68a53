// The tracker's screen drawn the way the main loop draws it: a frame that
// repeats the last one is skipped, a changed one is drawn only where it
// changed. After runs of such frames while editing, playing and stopping,
// the window's pixels must equal the same state drawn whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graphics/gxtk_graphics.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "ui/editor_state.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

class RedrawTest : public TrackerTest {
 protected:
  void SetUp() override {
    TrackerTest::SetUp();
    graphicsDevice->SetSkipUnchangedFrames(true);
    partialBefore = graphicsDevice->partialFrameCount;
    scrolledBefore = graphicsDevice->scrolledFrameCount;
    keptBefore = graphicsDevice->keptFrameCount;
  }
  void TearDown() override { graphicsDevice->SetSkipUnchangedFrames(false); }

  // One update and one frame, as a pass of the main loop.
  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      app.Update();
      app.Render();
    }
  }

  // The screen as the frames so far left it, against a full redraw of the
  // same state (the meters fall at every frame, so they are put back first).
  void ExpectSameAsFullRedraw(const std::string& what) {
    int meters[kVoices + 1];
    std::copy(meterLevel, meterLevel + kVoices + 1, meters);
    app.Render();
    const PixelBlock shown = app.screen();
    std::copy(meters, meters + kVoices + 1, meterLevel);
    graphicsDevice->InvalidateFrame();
    app.Render();
    const PixelBlock& full = app.screen();
    ASSERT_EQ(shown.argb.size(), full.argb.size());
    size_t differing = 0;
    for (size_t i = 0; i < full.argb.size(); ++i) differing += shown.argb[i] != full.argb[i];
    EXPECT_EQ(differing, 0u) << what;
  }

  long partialBefore = 0;
  long scrolledBefore = 0;
  long keptBefore = 0;
};

TEST_F(RedrawTest, EditingPlayingAndStoppingMatchFullRedraws) {
  Step();
  app.PressKey(KeySpace);  // Editing: the cursor bar appears
  Step();
  for (char note : std::string("qwe5rt")) {
    app.Type(std::string(1, note));
    Step();
  }
  app.PressKey(KeyTab);
  Step();
  for (char note : std::string("ui9o")) {
    app.Type(std::string(1, note));
    Step();
  }
  app.PressKey(KeyDown);
  Step();
  ExpectSameAsFullRedraw("after typing notes in two voices");

  app.PressKey(KeySpace);  // Standby, then play from the start
  Step();
  app.PressKey(KeyF1);
  for (int run = 0; run < 4; ++run) {
    Step(17);  // rows scroll, meters jump and fall
    ExpectSameAsFullRedraw("playing, run " + std::to_string(run));
  }
  for (int step = 0; step < 12; ++step) {  // every frame of three row steps
    Step();
    ExpectSameAsFullRedraw("playing, step " + std::to_string(step));
  }

  app.PressKey(KeyF1);  // stop: the meters fall to the floor
  Step(5);
  ExpectSameAsFullRedraw("stopped, meters falling");
  Step(40);
  ExpectSameAsFullRedraw("stopped, meters at rest");

  // The runs above were mostly drawn in parts, not whole, and the rows
  // that scrolled while playing were moved, not drawn again. Frames that
  // showed nothing new (between row steps, meters at rest) were kept
  // without being drawn.
  EXPECT_GT(graphicsDevice->partialFrameCount - partialBefore, 40);
  EXPECT_GE(graphicsDevice->scrolledFrameCount - scrolledBefore, 12);
  EXPECT_GE(graphicsDevice->keptFrameCount - keptBefore, 30);
}

}  // namespace
}  // namespace tracker_test
