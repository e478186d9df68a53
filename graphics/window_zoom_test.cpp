// The render device on a zoomed window (the real GL context, its window made
// z times larger): every frame, drawn at once or only where it changed on a
// kept screen, must put exactly the 1x picture into the window with every
// pixel as a z x z block; the application still sees a 640 x 475 screen.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/font.h"
#include "graphics/graphics_test_support.h"
#include "graphics/image.h"

namespace {

// What the tracker draws: clears (one scissored), rectangles, glyphs, an
// image, an additive blend; and a point.
struct Scene {
  float rectX = 20;
  String text = u"Standby...";
  int scissorX = 300;
};

class WindowZoomTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    font = LoadFont(FromLatin1(std::string(KVTR_DATA_DIR) + "/pithfont.png"), false);
    button = LoadImage(FromLatin1(std::string(KVTR_DATA_DIR) + "/button1.png"), 0);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(button, nullptr);
  }
  void TearDown() override {
    device->SetSkipUnchangedFrames(false);
    device->AllowRetainedScreens(true, true);
    Zoom(1);
    GraphicsTest::TearDown();
  }

  void Zoom(int zoom) {
    glfwSetWindowSize(window, 640 * zoom, 475 * zoom);
    device->SetWindowZoom(zoom);
  }

  void Draw(const Scene& s) {
    BeginTestFrame();
    ClearScreen(86, 60, 106);
    SetColor(200, 40, 40);
    DrawRect(s.rectX, 30, 50, 20);
    SetColor(255, 255, 255);
    SetFont(font);
    DrawText(s.text, 10, 60);
    DrawImage(button, 100, 150, 0);
    SetColor(255, 255, 0);
    device->DrawPoint(5, 200);
    SetBlend(BlendAdditive);
    SetColor(0, 80, 0);
    DrawRect(0, 140, 300, 30);
    SetBlend(BlendNormal);
    SetScissor(static_cast<float>(s.scissorX), 200, 100, 50);
    ClearScreen(10, 10, 10);
    SetColor(0, 0, 255);
    DrawRect(250, 210, 200, 10);
    SetScissor(0, 0, static_cast<float>(ScreenWidth()), static_cast<float>(ScreenHeight()));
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

  c_Font* font = nullptr;
  c_Image* button = nullptr;
};

TEST_F(WindowZoomTest, EveryPixelBecomesABlock) {
  const Scene scene;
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
  std::vector<Scene> frames(4);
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

}  // namespace
