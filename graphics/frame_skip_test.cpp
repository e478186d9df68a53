// The render device skipping frames that repeat the last one, on the real
// GL context: what reaches the colour buffer and how many draw calls are
// made, against the same frames drawn at once.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/frame_recording.h"
#include "graphics/scene_test_support.h"

namespace {

struct FrameResult {
  bool unchanged = false;
  long drawCalls = 0;
  std::vector<int> pixels;
};

class FrameSkipTest : public SceneTest {
 protected:
  void TearDown() override {
    device->SetSkipUnchangedFrames(false);
    SceneTest::TearDown();
  }

  FrameResult Render(const Scene& s) {
    const long before = device->drawCallCount;
    BeginTestFrame();
    DrawScene(s);
    EndTestFrame();
    FrameResult result;
    result.unchanged = device->FrameUnchanged();
    result.drawCalls = device->drawCallCount - before;
    result.pixels = Screen();
    return result;
  }

  FrameResult RenderImmediately(const Scene& s) {
    const bool skip = device->SkipsUnchangedFrames();
    device->SetSkipUnchangedFrames(false);
    FrameResult result = Render(s);
    device->SetSkipUnchangedFrames(skip);
    return result;
  }

  std::vector<int> Screen() {
    std::vector<int> pixels(640 * 475);
    device->ReadPixels(pixels, 0, 0, 640, 475, 0, 640);
    return pixels;
  }

  // Fills the colour buffer behind the device's back, so a frame that issues
  // nothing leaves this colour in place.
  static void Scribble() {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  static int Differences(const std::vector<int>& a, const std::vector<int>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  }
};

TEST_F(FrameSkipTest, RepeatedFrameIssuesNothing) {
  const FrameResult immediate = RenderImmediately(Scene());
  ASSERT_GT(immediate.drawCalls, 3);

  device->SetSkipUnchangedFrames(true);
  Scribble();
  const FrameResult first = Render(Scene());
  EXPECT_FALSE(first.unchanged);
  EXPECT_EQ(first.drawCalls, immediate.drawCalls);
  EXPECT_EQ(Differences(first.pixels, immediate.pixels), 0);

  Scribble();
  const FrameResult second = Render(Scene());
  EXPECT_TRUE(second.unchanged);
  EXPECT_EQ(second.drawCalls, 0);
  EXPECT_EQ(PixelAt(320, 470), Argb(0, 255, 0));  // not even the clear was issued
}

TEST_F(FrameSkipTest, ChangedFramesShowAsIfDrawnAtOnce) {
  struct Case {
    const char* what;
    Scene scene;
  };
  std::vector<Case> cases(6);
  cases[0].what = "colour";
  cases[0].scene.rectG = 41;
  cases[1].what = "position";
  cases[1].scene.rectX = 21;
  cases[2].what = "text";
  cases[2].scene.text = u"Playing...";
  cases[3].what = "blend";
  cases[3].scene.additive = false;
  cases[4].what = "scissor";
  cases[4].scene.scissorX = 310;
  cases[5].what = "clear";
  cases[5].scene.background = 107;

  // Kept in a framebuffer object, the frame is copied whole into the back
  // buffer, over anything scribbled there; the kept back buffer is the
  // device's own and nobody else draws into it.
  for (const bool inBackBuffer : {true, false}) {
    device->AllowRetainedScreens(inBackBuffer, !inBackBuffer);
    for (const Case& c : cases) {
      const FrameResult immediate = RenderImmediately(c.scene);
      device->SetSkipUnchangedFrames(true);
      Render(Scene());
      ASSERT_TRUE(Render(Scene()).unchanged) << c.what;
      if (!inBackBuffer) Scribble();
      const FrameResult changed = Render(c.scene);
      EXPECT_FALSE(changed.unchanged) << c.what;
      // Only the changed parts are drawn again, so the calls differ.
      EXPECT_GT(changed.drawCalls, 0) << c.what;
      EXPECT_EQ(Differences(changed.pixels, immediate.pixels), 0) << c.what;
      EXPECT_TRUE(Render(c.scene).unchanged) << c.what;
      device->SetSkipUnchangedFrames(false);
    }
  }
  device->AllowRetainedScreens(true, true);
}

// Frames drawn only where they changed, one after the other on the kept
// screen, against each frame drawn whole at once; for every kind of kept
// screen (and none).
TEST_F(FrameSkipTest, PartialRedrawsAddUpToFullFrames) {
  std::vector<Scene> frames(17);
  frames[1].text = u"Playing...";
  frames[2].rectX = 60;
  frames[3].scissorX = 250;
  frames[4].additive = false;
  frames[5] = frames[4];  // unchanged
  frames[6].rectG = 41;
  frames[7].text = u"Saved.";
  frames[7].rectX = 300;
  frames[8].background = 107;  // everything
  // Edges on pixel centres and just either side of them, each frame far
  // from the last so that no damage from the other covers them.
  const float fractional[][2] = {{31.5f, 59.5f}, {300, 300}, {47.49f, 99.51f}};
  for (int i = 0; i < 3; ++i) {
    frames[9 + i] = frames[8];
    frames[9 + i].rectX = fractional[i][0];
    frames[9 + i].rectY = fractional[i][1];
  }
  // Parts cleared to levels between two of the colour buffer's, and under
  // the additive blend.
  frames[12] = frames[11];
  frames[12].background = 106.4f;
  frames[13] = frames[12];
  frames[13].rectX = 200;
  frames[14] = frames[13];
  frames[14].background = 106.6f;
  frames[15] = frames[14];
  frames[15].rectX = 31.5f;
  frames[16] = frames[15];
  frames[16].clearAdditive = true;
  std::vector<std::vector<int>> expected;
  for (const Scene& s : frames) expected.push_back(RenderImmediately(s).pixels);

  struct Kind {
    const char* what;
    bool backBuffer, framebufferObject;
  };
  const Kind kinds[] = {
      {"back buffer", true, false}, {"framebuffer object", false, true}, {"none", false, false}};
  for (const Kind& kind : kinds) {
    device->SetSkipUnchangedFrames(true);
    device->AllowRetainedScreens(kind.backBuffer, kind.framebufferObject);
    const long partialBefore = device->partialFrameCount;
    for (size_t i = 0; i < frames.size(); ++i) {
      const FrameResult r = Render(frames[i]);
      EXPECT_EQ(r.unchanged, i == 5) << kind.what << " frame " << i;
      EXPECT_EQ(Differences(r.pixels, expected[i]), 0) << kind.what << " frame " << i;
    }
    const long partial = device->partialFrameCount - partialBefore;
    if (kind.backBuffer || kind.framebufferObject) {
      EXPECT_GE(partial, 5) << kind.what;
    } else {
      EXPECT_EQ(partial, 0) << kind.what;
    }
    device->SetSkipUnchangedFrames(false);
  }
  device->AllowRetainedScreens(true, true);
}

TEST_F(FrameSkipTest, ChangedSurfaceIsDrawnAgain) {
  gxtkSurface* surface = device->BlankSurface(4, 4);
  auto fill = [&](uint32_t argb) {
    device->WritePixels(surface, std::vector<int>(16, static_cast<int>(argb)), 0, 0, 4, 4, 0, 4);
  };
  auto draw = [&] {
    BeginTestFrame();
    ClearScreen(0, 0, 0);
    device->BlitSurface(surface, 100, 100);
    EndTestFrame();
  };
  fill(Argb(255, 0, 0));
  device->SetSkipUnchangedFrames(true);
  draw();
  draw();
  ASSERT_TRUE(device->FrameUnchanged());

  fill(Argb(0, 255, 0));  // between frames
  draw();
  EXPECT_FALSE(device->FrameUnchanged());
  EXPECT_EQ(PixelAt(101, 101), Argb(0, 255, 0));

  // Written in the middle of a frame: the batch closed before the write
  // shows the old pixels, the one after it the new, as when drawn at once.
  auto drawAroundWrite = [&] {
    fill(Argb(0, 255, 0));
    const long before = device->drawCallCount;
    BeginTestFrame();
    ClearScreen(0, 0, 0);
    device->BlitSurface(surface, 100, 100);
    device->DrawRect(0, 0, 1, 1);  // closes the surface's batch
    fill(Argb(0, 0, 255));
    device->BlitSurface(surface, 200, 100);
    EndTestFrame();
    return device->drawCallCount - before;
  };
  const long calls = drawAroundWrite();
  EXPECT_FALSE(device->FrameUnchanged());
  const std::vector<int> recorded = Screen();
  EXPECT_EQ(PixelAt(101, 101), Argb(0, 255, 0));
  EXPECT_EQ(PixelAt(201, 101), Argb(0, 0, 255));
  device->SetSkipUnchangedFrames(false);
  EXPECT_EQ(drawAroundWrite(), calls);
  EXPECT_EQ(Differences(Screen(), recorded), 0);
  delete surface;
}

TEST_F(FrameSkipTest, ReadPixelsInsideAFrameSeesWhatWasDrawn) {
  auto draw = [&](bool read) {
    BeginTestFrame();
    ClearScreen(0, 0, 0);
    SetColor(255, 0, 0);
    DrawRect(0, 0, 10, 10);
    if (read) {
      EXPECT_EQ(PixelAt(5, 5), Argb(255, 0, 0));
    }
    SetColor(0, 0, 255);
    DrawRect(20, 0, 10, 10);
    EndTestFrame();
  };
  device->SetSkipUnchangedFrames(true);
  draw(false);
  draw(true);
  EXPECT_FALSE(device->FrameUnchanged());
  EXPECT_EQ(PixelAt(25, 5), Argb(0, 0, 255));
  draw(true);  // a frame read back is never taken as unchanged
  EXPECT_FALSE(device->FrameUnchanged());
  draw(false);  // nor is the one after it compared with it
  EXPECT_FALSE(device->FrameUnchanged());
  draw(false);
  EXPECT_TRUE(device->FrameUnchanged());
}

TEST_F(FrameSkipTest, InvalidatedOrNewContextFrameIsDrawnAgain) {
  device->SetSkipUnchangedFrames(true);
  Render(Scene());
  ASSERT_TRUE(Render(Scene()).unchanged);

  Scribble();
  device->InvalidateFrame();
  const FrameResult exposed = Render(Scene());
  EXPECT_FALSE(exposed.unchanged);
  EXPECT_GT(exposed.drawCalls, 0);
  EXPECT_EQ(exposed.pixels, RenderImmediately(Scene()).pixels);

  // Untextured, so that no surface makes a texture for the new context.
  auto drawRects = [&] {
    BeginTestFrame();
    ClearScreen(0, 0, 0);
    DrawRect(10, 10, 20, 20);
    EndTestFrame();
    return device->FrameUnchanged();
  };
  drawRects();
  ASSERT_TRUE(drawRects());
  graphicsGeneration += 1;
  const bool unchangedInNewContext = drawRects();
  graphicsGeneration -= 1;
  EXPECT_FALSE(unchangedInNewContext);
  EXPECT_FALSE(drawRects());  // back in the first context
  EXPECT_TRUE(drawRects());
}

// The application may vouch that a frame repeats the last one instead of
// drawing it; the device agrees only while the window still shows that one.
TEST_F(FrameSkipTest, KeptFrameIssuesNothingWhereTheWindowStillShowsIt) {
  auto keep = [&](bool drawFirst = false) {
    const long before = device->drawCallCount;
    BeginTestFrame();
    if (drawFirst) ClearScreen(0, 0, 0);
    const bool kept = KeepLastFrame();
    EndTestFrame();
    EXPECT_EQ(device->FrameUnchanged(), kept);
    if (kept) {
      EXPECT_EQ(device->drawCallCount, before);
    }
    return kept;
  };
  EXPECT_FALSE(keep());  // not skipping: nothing is kept
  device->SetSkipUnchangedFrames(true);
  EXPECT_FALSE(keep());  // nothing presented yet

  const std::vector<int> drawn = Render(Scene()).pixels;
  Scribble();
  EXPECT_TRUE(keep());
  EXPECT_EQ(PixelAt(320, 470), Argb(0, 255, 0));  // not even the clear was issued
  EXPECT_FALSE(keep(true));                       // too late once something was drawn

  Render(Scene());
  device->InvalidateFrame();
  EXPECT_FALSE(keep());
  Render(Scene());
  graphicsGeneration += 1;
  const bool keptInNewContext = keep();
  graphicsGeneration -= 1;
  EXPECT_FALSE(keptInNewContext);

  // What a kept frame leaves on the window is the frame it repeats.
  Render(Scene());
  ASSERT_TRUE(keep());
  EXPECT_EQ(Differences(Screen(), drawn), 0);
}

TEST_F(FrameSkipTest, HugeFrameIsDrawnAtOnceAndNeverSkipped) {
  const int rects = static_cast<int>(gxtkFrameRecording::kMaxVertices / 4) + 1000;
  auto draw = [&] {
    const long before = device->drawCallCount;
    BeginTestFrame();
    ClearScreen(0, 0, 0);
    for (int i = 0; i < rects; ++i) {
      SetColor(static_cast<float>(i % 256), 0, 0);
      DrawRect(static_cast<float>(i % 640), static_cast<float>(i / 640 % 475), 1, 1);
    }
    EndTestFrame();
    return device->drawCallCount - before;
  };
  const long calls = draw();
  const std::vector<int> immediate = Screen();
  device->SetSkipUnchangedFrames(true);
  EXPECT_EQ(draw(), calls);
  EXPECT_FALSE(device->FrameUnchanged());
  EXPECT_EQ(Differences(Screen(), immediate), 0);
  EXPECT_EQ(draw(), calls);
  EXPECT_FALSE(device->FrameUnchanged());
}

}  // namespace
