/*
 * Drives the render device inside a test frame and checks the vertices still queued, the running
 * count of draw calls, and pixels read back from the window. Drawing calls queue vertices; a full
 * buffer, a change of primitive type or blend mode, or the end of the frame turns them into GL
 * draw calls. The tests therefore compare with a count saved beforehand and look at pending
 * vertices before EndTestFrame empties the batch.
 */
#include "graphics/gxtk_graphics.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "graphics/graphics_test_support.h"

namespace {

using DeviceTest = GraphicsTest;

TEST_F(DeviceTest, ThreeHundredRectanglesTakeTwoDrawCalls) {
  BeginTestFrame();
  const long before = device->drawCallCount;
  // 256 rectangles of 4 vertices make 1024, which fills the buffer without drawing it. The next
  // rectangle finds no room, so the batch is drawn once and the remaining 44 rectangles stay
  // queued.
  for (int i = 0; i < 256; ++i) DrawRect(static_cast<float>(i), 0, 1, 1);
  EXPECT_EQ(device->PendingVertexCount(), 1024);
  EXPECT_EQ(device->drawCallCount, before);
  for (int i = 256; i < 300; ++i) DrawRect(static_cast<float>(i), 0, 1, 1);
  EXPECT_EQ(device->drawCallCount, before + 1);
  EXPECT_EQ(device->PendingVertexCount(), 44 * 4);
  EndTestFrame();
  EXPECT_EQ(device->drawCallCount, before + 2);
  EXPECT_EQ(device->PendingVertexCount(), 0);
}

TEST_F(DeviceTest, ColourAndMatrixChangesJoinTheBatch) {
  BeginTestFrame();
  const long before = device->drawCallCount;
  SetColor(10, 20, 30);
  DrawRect(0, 0, 4, 4);
  SetColor(200, 100, 50);
  SetAlpha(0.5f);
  Translate(100, 0);
  DrawRect(0, 0, 4, 4);
  EXPECT_EQ(device->drawCallCount, before);
  ASSERT_EQ(device->PendingVertexCount(), 8);
  // Colour and position are fixed when a rectangle is queued, so later changes leave vertex 0
  // alone. Vertex 4 opens the second rectangle: 200, 100, 50 at alpha 0.5 give 100, 50, 25, or
  // 0x64, 0x32, 0x19.
  EXPECT_EQ(device->PendingVertex(0).colour, 0xFF1E140Au);
  EXPECT_EQ(device->PendingVertex(4).colour, 0x7F193264u);
  EXPECT_EQ(device->PendingVertex(0).x, 0.0f);
  EXPECT_EQ(device->PendingVertex(4).x, 100.0f);
  EndTestFrame();
  EXPECT_EQ(device->drawCallCount, before + 1);
}

// Each channel is multiplied by alpha and loses its fraction: 255 * 0.5 = 127.5 packs as 0x7F, and
// 171.6 as 0xAB. Alpha is the top byte of the packed value, red the lowest.
TEST_F(DeviceTest, PackedColourIsPremultipliedAndTruncated) {
  struct Case {
    float r, g, b, alpha;
    uint32_t packed;  // bytes R, G, B, A in memory order
  };
  const Case cases[] = {
      {255, 255, 255, 0.5f, 0x7F7F7F7Fu}, {255, 255, 255, 1, 0xFFFFFFFFu},
      {86, 60, 106, 1, 0xFF6A3C56u},      {171.6f, 37.2f, 104.4f, 1, 0xFF6825ABu},
      {100, 50, 25, 0, 0x00000000u},
  };
  for (const Case& c : cases) {
    device->SetColor(c.r, c.g, c.b);
    device->SetAlpha(c.alpha);
    EXPECT_EQ(device->PackedColour(), c.packed)
        << c.r << "," << c.g << "," << c.b << " " << c.alpha;
  }
}

TEST_F(DeviceTest, PointsAndLinesSitOnPixelCentres) {
  BeginTestFrame();
  device->DrawPoint(10, 20);
  ASSERT_EQ(device->PendingPrimitiveType(), gxtkGraphics::kPoints);
  EXPECT_EQ(device->PendingVertex(0).x, 10.5f);
  EXPECT_EQ(device->PendingVertex(0).y, 20.5f);
  // The offset is added after the transform, so scaling does not scale it.
  device->SetMatrix(2, 0, 0, 2, 5, 0);
  // 10 * 2 + 5 + 0.5 = 25.5 and 20 * 2 + 0.5 = 40.5; a scaled offset would give 26 and 41.
  device->DrawPoint(10, 20);
  EXPECT_EQ(device->PendingVertex(1).x, 25.5f);
  EXPECT_EQ(device->PendingVertex(1).y, 40.5f);
  device->SetMatrix(1, 0, 0, 1, 0, 0);
  // Lines cannot join a batch of points, so the points are drawn first and vertex indices restart
  // at 0.
  device->DrawLine(1, 2, 3, 4);
  ASSERT_EQ(device->PendingPrimitiveType(), gxtkGraphics::kLines);
  EXPECT_EQ(device->PendingVertex(0).x, 1.5f);
  EXPECT_EQ(device->PendingVertex(1).y, 4.5f);
  EndTestFrame();
}

TEST_F(DeviceTest, OvalSegmentCounts) {
  struct Case {
    float w, h;
    float scale;  // uniform scale of the device matrix
    int vertices;
  };
  // The expected counts agree with adding the two on-screen radii, rounding down to a multiple of
  // 4 and keeping within 12 to 1024: 50 + 25 = 75 gives 72, and at scale 2, 150 gives 148. The
  // sign of a size does not matter.
  const Case cases[] = {
      {0, 0, 1, 12},   {100, 50, 1, 72},   {3000, 3000, 1, 1024},
      {10, 10, 1, 12}, {-100, -50, 1, 72}, {100, 50, 2, 148},
  };
  for (const Case& c : cases) {
    BeginTestFrame();
    device->SetMatrix(c.scale, 0, 0, c.scale, 0, 0);
    device->DrawOval(7, 9, c.w, c.h);
    EXPECT_EQ(device->PendingVertexCount(), c.vertices) << c.w << "x" << c.h;
    // For these polygons the primitive type is the vertex count itself.
    EXPECT_EQ(device->PendingPrimitiveType(), c.vertices) << c.w << "x" << c.h;
    device->Clear(0, 0, 0);
    EndTestFrame();
  }

  BeginTestFrame();
  device->DrawOval(7, 9, 0, 0);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(device->PendingVertex(i).x, 7.0f);
    EXPECT_EQ(device->PendingVertex(i).y, 9.0f);
  }
  device->Clear(0, 0, 0);
  // The first vertex is the rightmost point; the next ones go up the screen.
  device->DrawOval(0, 0, 100, 50);
  EXPECT_EQ(device->PendingVertex(0).x, 100.0f);
  EXPECT_EQ(device->PendingVertex(0).y, 25.0f);
  EXPECT_LT(device->PendingVertex(1).y, 25.0f);
  device->Clear(0, 0, 0);
  EndTestFrame();
}

TEST_F(DeviceTest, PolygonArraysGiveWholeVertices) {
  BeginTestFrame();
  // Nine floats make four pairs, and the unpaired 99 is ignored.
  device->DrawPolygon({0, 0, 10, 0, 10, 10, 0, 10, 99});
  EXPECT_EQ(device->PendingPrimitiveType(), gxtkGraphics::kQuads);
  EXPECT_EQ(device->PendingVertexCount(), 4);
  device->Clear(0, 0, 0);

  device->DrawPolygon({5});
  EXPECT_EQ(device->PendingVertexCount(), 0);
  // One vertex more than the buffer's 1024, so the polygon is dropped whole rather than cut or
  // split.
  device->DrawPolygon(std::vector<float>(2 * 1025, 1.0f));
  EXPECT_EQ(device->PendingVertexCount(), 0);

  // Fans of the same size share a batch and are drawn one call each.
  const long before = device->drawCallCount;
  const std::vector<float> pentagon = {0, 0, 4, 0, 5, 3, 2, 5, -1, 3};
  device->DrawPolygon(pentagon);
  // The triangles of a fan share its first vertex, so one call over all ten vertices would join
  // the two pentagons.
  device->DrawPolygon(pentagon);
  EXPECT_EQ(device->PendingVertexCount(), 10);
  EndTestFrame();
  EXPECT_EQ(device->drawCallCount, before + 2);
}

TEST_F(DeviceTest, FullWindowScissorSwitchesTheTestOff) {
  BeginTestFrame();
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  SetScissor(10, 20, 30, 40);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  GLint box[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[0], 10);
  // GL measures the box from the bottom of the window, so the top-down y has to be turned over.
  EXPECT_EQ(box[1], device->Height() - 20 - 40);
  EXPECT_EQ(box[2], 30);
  EXPECT_EQ(box[3], 40);

  // A scissored clear only touches the rectangle.
  ClearScreen(0, 0, 0);
  EXPECT_EQ(PixelAt(10, 20), Argb(0, 0, 0));
  SetScissor(0, 0, 640, 475);
  ClearScreen(50, 60, 70);
  SetScissor(10, 20, 30, 40);
  ClearScreen(200, 0, 0);
  EXPECT_EQ(PixelAt(10, 20), Argb(200, 0, 0));
  // Right and bottom edges are exclusive: 10 + 30 - 1 = 39 and 20 + 40 - 1 = 59 is the last pixel
  // inside.
  EXPECT_EQ(PixelAt(39, 59), Argb(200, 0, 0));
  EXPECT_EQ(PixelAt(40, 20), Argb(50, 60, 70));
  EXPECT_EQ(PixelAt(10, 60), Argb(50, 60, 70));

  SetScissor(0, 0, static_cast<float>(ScreenWidth()), static_cast<float>(ScreenHeight()));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EndTestFrame();
}

TEST_F(DeviceTest, ClearDropsPendingPrimitives) {
  BeginTestFrame();
  ClearScreen(0, 0, 0);
  SetColor(255, 0, 0);
  DrawRect(0, 0, 50, 50);
  const long before = device->drawCallCount;
  // The clear would paint over the queued rectangle anyway, so its vertices are discarded and cost
  // no draw call later.
  ClearScreen(10, 20, 30);
  EXPECT_EQ(device->PendingVertexCount(), 0);
  EndTestFrame();
  EXPECT_EQ(device->drawCallCount, before);
  EXPECT_EQ(PixelAt(5, 5), Argb(10, 20, 30));
}

TEST_F(DeviceTest, RectanglesReadBackExact) {
  BeginTestFrame();
  ClearScreen(0, 0, 0);
  SetColor(86, 60, 106);
  DrawRect(10, 0, 100, 475);
  SetColor(255, 0, 0);
  SetAlpha(0.5f);
  DrawRect(200, 100, 10, 10);
  EndTestFrame();
  EXPECT_EQ(PixelAt(9, 5), Argb(0, 0, 0));
  EXPECT_EQ(PixelAt(10, 5), Argb(86, 60, 106));
  EXPECT_EQ(PixelAt(109, 474), Argb(86, 60, 106));
  EXPECT_EQ(PixelAt(110, 5), Argb(0, 0, 0));
  // Premultiplied red at half alpha over black.
  EXPECT_EQ(PixelAt(205, 105) & 0x00FFFFFFu, Argb(127, 0, 0) & 0x00FFFFFFu);
}

TEST_F(DeviceTest, ReadPixelsFillsRowsTopDown) {
  BeginTestFrame();
  ClearScreen(0, 0, 0);
  SetColor(0, 0, 255);
  DrawRect(3, 4, 2, 1);  // only the top row of the block below
  std::vector<int> block(3 * 4, -1);
  // The rectangle is still queued, so reading blue shows that pending vertices are drawn before
  // the read. Row 0 starts at entry 1 and row 1 at 1 + 4 = 5, which leaves 0, 3 and 4 at -1.
  device->ReadPixels(block, 3, 4, 2, 2, 1, 4);  // offset 1, pitch 4 (one spare entry per row)
  EXPECT_EQ(block[0], -1);
  EXPECT_EQ(static_cast<uint32_t>(block[1]), Argb(0, 0, 255));
  EXPECT_EQ(static_cast<uint32_t>(block[2]), Argb(0, 0, 255));
  EXPECT_EQ(static_cast<uint32_t>(block[5]), Argb(0, 0, 0));
  EXPECT_EQ(static_cast<uint32_t>(block[6]), Argb(0, 0, 0));
  EXPECT_EQ(block[3], -1);
  EXPECT_EQ(block[4], -1);
  // Entries past the end of the array are left out rather than written.
  std::vector<int> small(2, -1);
  device->ReadPixels(small, 3, 4, 2, 2, 0, 2);
  EXPECT_EQ(static_cast<uint32_t>(small[1]), Argb(0, 0, 255));
  EndTestFrame();
}

TEST_F(DeviceTest, BlendChangeClosesTheBatch) {
  BeginTestFrame();
  ClearScreen(0, 0, 0);
  const long before = device->drawCallCount;
  SetColor(100, 0, 0);
  DrawRect(0, 0, 10, 10);
  // The first rectangle has to be drawn under the old mode. The second then adds to it; without
  // the change, opaque green would replace the red.
  SetBlend(BlendAdditive);
  EXPECT_EQ(device->drawCallCount, before + 1);
  SetColor(0, 100, 0);
  DrawRect(0, 0, 10, 10);
  EndTestFrame();
  EXPECT_EQ(PixelAt(5, 5), Argb(100, 100, 0));
}

TEST_F(DeviceTest, WritePixelsStoresPremultipliedAndUploads) {
  BeginTestFrame();
  gxtkSurface* surface = device->BlankSurface(4, 4);
  ASSERT_NE(surface, nullptr);
  std::vector<int> pixels(16, static_cast<int>(Argb(0, 0, 0, 0)));
  pixels[5] = static_cast<int>(Argb(255, 100, 0, 128));
  pixels[6] = static_cast<int>(Argb(10, 20, 30, 255));
  device->WritePixels(surface, pixels, 0, 0, 4, 4, 0, 4);
  ASSERT_NE(surface->pixels, nullptr);
  // Entry 5 of a 4-wide surface is column 1, row 1. Its stored channels are 255 * 128 / 255 = 128
  // and 100 * 128 / 255 = 50.
  const unsigned char* p = surface->pixels + (1 * 4 + 1) * 4;
  EXPECT_EQ(p[0], 128);
  EXPECT_EQ(p[1], 50);
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(p[3], 128);

  ClearScreen(0, 0, 0);
  device->BlitSurface(surface, 100, 100);
  EXPECT_EQ(PixelAt(101, 101), Argb(128, 50, 0));
  EXPECT_EQ(PixelAt(102, 101), Argb(10, 20, 30));
  EXPECT_EQ(PixelAt(100, 100), Argb(0, 0, 0));

  // A rectangle reaching past the surface only writes the part on it.
  std::vector<int> red(9, static_cast<int>(Argb(255, 0, 0)));
  // A 2x2 corner of this block fits on the surface, and just pixel (0, 0) of the next. The surface
  // has been drawn by now, so its existing texture must change along with the kept pixels.
  device->WritePixels(surface, red, 2, 2, 3, 3, 0, 3);
  device->WritePixels(surface, red, -2, -2, 3, 3, 0, 3);
  ClearScreen(0, 0, 0);
  device->BlitSurface(surface, 100, 100);
  EXPECT_EQ(PixelAt(103, 103), Argb(255, 0, 0));
  EXPECT_EQ(PixelAt(100, 100), Argb(255, 0, 0));
  EXPECT_EQ(PixelAt(101, 101), Argb(128, 50, 0));
  EndTestFrame();
  delete surface;
}

}  // namespace
