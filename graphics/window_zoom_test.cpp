// The render device on a zoomed window (the real GL context, its window made
// z times larger): every frame, drawn at once or only where it changed on a
// kept screen, must put exactly the 1x picture into the window with every
// pixel as a z x z block; the application still sees a 640 x 475 screen.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/scene_test_support.h"

namespace {

// The scene without the line and the fan, whose slanted edges a zoomed
// window draws at its own resolution.
Scene Blocky() {
  Scene s;
  s.slantedEdges = false;
  return s;
}

class WindowZoomTest : public SceneTest {
 protected:
  void TearDown() override {
    device->SetSkipUnchangedFrames(false);
    device->AllowRetainedScreens(true, true);
    Zoom(1);
    SceneTest::TearDown();
  }

  void Zoom(int zoom) {
    glfwSetWindowSize(window, 640 * zoom, 475 * zoom);
    device->SetWindowZoom(zoom);
  }

  void Draw(const Scene& s) {
    BeginTestFrame();
    DrawScene(s);
    EndTestFrame();
  }

  // Every pixel of the window's framebuffer, rows top-down.
  std::vector<uint32_t> WindowPixels(int width, int height) {
    std::vector<uint32_t> bottomUp(static_cast<size_t>(width) * height);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint32_t> pixels(bottomUp.size());
    for (int row = 0; row < height; ++row) {
      std::copy_n(bottomUp.begin() + static_cast<long>(height - 1 - row) * width, width,
                  pixels.begin() + static_cast<long>(row) * width);
    }
    return pixels;
  }

  // The scene as the 1x window shows it.
  std::vector<uint32_t> At1x(const Scene& s) {
    Draw(s);
    return WindowPixels(640, 475);
  }

  // Window pixels that are not the 1x picture enlarged.
  static int Mismatches(const std::vector<uint32_t>& zoomed, const std::vector<uint32_t>& at1x,
                        int zoom) {
    const int width = 640 * zoom;
    int n = 0;
    for (size_t i = 0; i < zoomed.size(); ++i) {
      const int x = static_cast<int>(i % width) / zoom, y = static_cast<int>(i / width) / zoom;
      n += zoomed[i] != at1x[static_cast<size_t>(y) * 640 + x];
    }
    return n;
  }
};

TEST_F(WindowZoomTest, EveryPixelBecomesABlock) {
  const Scene scene = Blocky();
  const std::vector<uint32_t> at1x = At1x(scene);
  for (int zoom : {2, 3, 4}) {
    Zoom(zoom);
    Draw(scene);
    EXPECT_EQ(device->Width(), 640) << zoom;
    EXPECT_EQ(device->Height(), 475) << zoom;
    EXPECT_EQ(Mismatches(WindowPixels(640 * zoom, 475 * zoom), at1x, zoom), 0) << zoom;
    // What the application reads back is its own screen.
    std::vector<int> read(640 * 475);
    device->ReadPixels(read, 0, 0, 640, 475, 0, 640);
    int differing = 0;
    for (size_t i = 0; i < read.size(); ++i) differing += static_cast<uint32_t>(read[i]) != at1x[i];
    EXPECT_EQ(differing, 0) << zoom;
  }
}

// Frames drawn only where they changed, on each kind of kept screen.
TEST_F(WindowZoomTest, PartialRedrawsAreBlocksToo) {
  std::vector<Scene> frames(4, Blocky());
  frames[1].text = u"Playing...";
  frames[2].rectX = 60;
  frames[3].scissorX = 250;
  std::vector<std::vector<uint32_t>> expected;
  for (const Scene& s : frames) expected.push_back(At1x(s));

  const struct {
    const char* what;
    bool backBuffer, framebufferObject;
  } kinds[] = {{"back buffer", true, false}, {"framebuffer object", false, true}};
  for (const auto& kind : kinds) {
    for (int zoom : {2, 3}) {
      device->AllowRetainedScreens(kind.backBuffer, kind.framebufferObject);
      Zoom(zoom);
      device->SetSkipUnchangedFrames(true);
      const long partialBefore = device->partialFrameCount;
      for (size_t f = 0; f < frames.size(); ++f) {
        Draw(frames[f]);
        EXPECT_EQ(Mismatches(WindowPixels(640 * zoom, 475 * zoom), expected[f], zoom), 0)
            << kind.what << ", zoom " << zoom << ", frame " << f;
      }
      EXPECT_EQ(device->partialFrameCount - partialBefore, 3) << kind.what << ", zoom " << zoom;
      device->SetSkipUnchangedFrames(false);
      Zoom(1);
    }
  }
}

// Shapes whose edges fall on, or just either side of, the centres of the
// screen's pixels cover only some of a zoomed pixel's block: a frame drawn
// where it changed must still equal the same frame drawn whole.
TEST_F(WindowZoomTest, PartialRedrawsOfFractionalEdgesEqualWholeFrames) {
  // Each far from the last, so that no damage from the other covers it.
  const float places[][2] = {{200, 200},       {31.5f, 59.5f}, {300, 300},
                             {47.49f, 99.51f}, {200, 150},     {63.51f, 123.49f}};
  std::vector<Scene> frames;
  for (const auto& place : places) {
    frames.push_back(Blocky());
    frames.back().rectX = place[0];
    frames.back().rectY = place[1];
  }
  for (int zoom : {2, 3}) {
    Zoom(zoom);
    std::vector<std::vector<uint32_t>> whole;
    for (const Scene& s : frames) {
      Draw(s);
      whole.push_back(WindowPixels(640 * zoom, 475 * zoom));
    }
    device->SetSkipUnchangedFrames(true);
    const long partialBefore = device->partialFrameCount;
    for (size_t f = 0; f < frames.size(); ++f) {
      Draw(frames[f]);
      EXPECT_TRUE(WindowPixels(640 * zoom, 475 * zoom) == whole[f])
          << "zoom " << zoom << ", frame " << f;
    }
    EXPECT_EQ(device->partialFrameCount - partialBefore, 5) << "zoom " << zoom;
    device->SetSkipUnchangedFrames(false);
    Zoom(1);
  }
}

}  // namespace
