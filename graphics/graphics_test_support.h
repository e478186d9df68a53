// Helpers shared by the graphics tests: a fixture with the real GL window,
// the render device and a fresh graphics context; frame brackets; reading one
// window pixel back; PNG fixtures written with stb_image_write.
#pragma once

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/graphics_context.h"
#include "graphics/gxtk_graphics.h"
#include "graphics/gxtk_surface.h"
#include "tests/support/gl_window.h"

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = TestGlWindow();
    ASSERT_NE(window, nullptr);
    // The test window is made outside the shell's window code, which is what
    // counts GL contexts.
    if (graphicsGeneration == 0) graphicsGeneration = 1;
    if (!graphicsDevice) graphicsDevice = new gxtkGraphics();
    device = graphicsDevice;
    InitGraphicsContext();
  }

  void TearDown() override {
    if (activeRenderer) EndFrame();
  }

  // DeviceFrameBegin, then BeginFrame with the window's size as screen size;
  // the identity matrix is sent at once, for tests that call the device itself.
  void BeginTestFrame() {
    device->DeviceFrameBegin();
    screenWidth = device->Width();
    screenHeight = device->Height();
    BeginFrame();
    SyncMatrix();
  }

  void EndTestFrame() {
    EndFrame();
    device->DeviceFrameEnd();
  }

  // 0xAARRGGBB of one window pixel (flushes pending vertices).
  uint32_t PixelAt(int x, int y) {
    std::vector<int> pixel(1, 0);
    device->ReadPixels(pixel, x, y, 1, 1, 0, 1);
    return static_cast<uint32_t>(pixel[0]);
  }

  GLFWwindow* window = nullptr;
  gxtkGraphics* device = nullptr;
};

// Writes a PNG of w x h pixels with components bytes per pixel; returns its path.
inline std::string WritePng(const std::string& path, int w, int h, int components,
                            const std::vector<unsigned char>& pixels) {
  EXPECT_EQ(pixels.size(), static_cast<size_t>(w) * h * components);
  EXPECT_NE(stbi_write_png(path.c_str(), w, h, components, pixels.data(), w * components), 0);
  return path;
}

// An opaque RGBA PNG filled with one colour.
inline std::string WriteSolidPng(const std::string& path, int w, int h, unsigned char r,
                                 unsigned char g, unsigned char b) {
  std::vector<unsigned char> pixels;
  for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {r, g, b, 255});
  return WritePng(path, w, h, 4, pixels);
}

inline uint32_t Argb(int r, int g, int b, int a = 255) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 |
         static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}
