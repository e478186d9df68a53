// The render device on a zoomed window (the real GL context, its window made
// z times larger): every frame, drawn whole or in scissored parts and moved
// areas on a kept screen, must put exactly the 1x picture into the window
// with every pixel as a z x z block; the application still sees a 640 x 475
// screen.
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
    device->SetKeepScreen(false);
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

// On each kind of kept screen: a part drawn under a scissor box, then an
// area moved up by some rows, both scaled to the zoomed framebuffer.
TEST_F(WindowZoomTest, KeptScreenPartsAndMovesAreBlocksToo) {
  std::vector<Scene> frames(2, Blocky());
  frames[1].text = u"Playing...";
  const std::vector<uint32_t> first = At1x(frames[0]);
  const std::vector<uint32_t> second = At1x(frames[1]);
  // The second frame with rows 40..399 moved up by 12.
  std::vector<uint32_t> moved = second;
  for (int y = 40; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) moved[y * 640 + x] = second[(y + 12) * 640 + x];
  }
  const struct {
    const char* what;
    bool backBuffer, framebufferObject, blits;
  } kinds[] = {{"back buffer", true, false, true},
               {"back buffer, moved without blits", true, false, false},
               {"framebuffer object", false, true, true}};
  for (const auto& kind : kinds) {
    for (int zoom : {2, 3}) {
      const std::string at = std::string(kind.what) + ", zoom " + std::to_string(zoom);
      device->AllowRetainedScreens(kind.backBuffer, kind.framebufferObject, kind.blits);
      Zoom(zoom);
      device->SetKeepScreen(true);
      BeginTestFrame();
      EXPECT_FALSE(ScreenKept()) << at;  // nothing kept yet: drawn whole
      DrawScene(frames[0]);
      EndTestFrame();
      EXPECT_EQ(Mismatches(WindowPixels(640 * zoom, 475 * zoom), first, zoom), 0) << at;

      BeginTestFrame();
      ASSERT_TRUE(ScreenKept()) << at;
      SetScissor(10, 60, 120, 12);  // the text
      DrawScene(frames[1]);
      EndTestFrame();
      EXPECT_EQ(Mismatches(WindowPixels(640 * zoom, 475 * zoom), second, zoom), 0) << at;

      BeginTestFrame();
      ASSERT_TRUE(ScreenKept()) << at;
      EXPECT_TRUE(MoveScreenArea(0, 40, 640, 360, 12)) << at;
      EndTestFrame();
      EXPECT_FALSE(device->FrameUnchanged()) << at;
      EXPECT_EQ(Mismatches(WindowPixels(640 * zoom, 475 * zoom), moved, zoom), 0) << at;

      BeginTestFrame();  // draws nothing: the window keeps its picture
      EndTestFrame();
      EXPECT_TRUE(device->FrameUnchanged()) << at;
      EXPECT_EQ(Mismatches(WindowPixels(640 * zoom, 475 * zoom), moved, zoom), 0) << at;

      device->InvalidateFrame();  // exposed: the next frame starts from nothing
      BeginTestFrame();
      EXPECT_FALSE(ScreenKept()) << at;
      DrawScene(frames[0]);
      EndTestFrame();
      EXPECT_FALSE(device->FrameUnchanged()) << at;
      EXPECT_EQ(Mismatches(WindowPixels(640 * zoom, 475 * zoom), first, zoom), 0) << at;
      device->SetKeepScreen(false);
      Zoom(1);
    }
  }
}

}  // namespace
