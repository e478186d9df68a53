// A frame with every kind of GL work the render device does, for the tests
// that compare one frame drawn in different ways (whole or in parts on a kept
// screen, at 1x or zoomed): clears (one of them scissored), untextured
// quads, a line, a point, a fan, glyphs, an image and an additive blend. The
// fields are what the tests change from frame to frame.
#pragma once

#include <string>

#include "graphics/font.h"
#include "graphics/graphics_test_support.h"
#include "graphics/image.h"

struct Scene {
  float rectR = 200, rectG = 40, rectB = 40;
  float rectX = 20, rectY = 30;
  String text = u"Standby...";
  bool additive = true;
  int scissorX = 300;
  float background = 106;
  // The blend in effect at the scissored clear and the rectangle after it.
  bool clearAdditive = false;
  // The line and the fan: shapes whose edges are not whole pixels.
  bool slantedEdges = true;
};

class SceneTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    font = LoadFont(FromLatin1(std::string(KVTR_DATA_DIR) + "/pithfont.png"), false);
    button = LoadImage(FromLatin1(std::string(KVTR_DATA_DIR) + "/button1.png"), 0);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(button, nullptr);
  }

  // Between BeginTestFrame and EndTestFrame.
  void DrawScene(const Scene& s) {
    ClearScreen(86, 60, s.background);
    SetColor(s.rectR, s.rectG, s.rectB);
    DrawRect(s.rectX, s.rectY, 50, 20);
    SetColor(255, 255, 0);
    if (s.slantedEdges) device->DrawLine(0, 100, 200, 120);
    device->DrawPoint(5, 200);
    if (s.slantedEdges) device->DrawOval(400, 300, 40, 30);
    SetColor(255, 255, 255);
    SetFont(font);
    DrawText(s.text, 10, 60);
    DrawImage(button, 100, 150, 0);
    SetBlend(s.additive ? BlendAdditive : BlendNormal);
    SetColor(0, 80, 0);
    DrawRect(0, 140, 300, 30);
    SetBlend(s.clearAdditive ? BlendAdditive : BlendNormal);
    SetScissor(static_cast<float>(s.scissorX), 200, 100, 50);
    ClearScreen(10, 10, 10);
    SetColor(0, 0, 255);
    DrawRect(250, 210, 200, 10);
    SetBlend(BlendNormal);
    SetScissor(0, 0, static_cast<float>(ScreenWidth()), static_cast<float>(ScreenHeight()));
  }

  c_Font* font = nullptr;
  c_Image* button = nullptr;
};
