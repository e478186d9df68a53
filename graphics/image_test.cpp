/*
 * Checks how images are loaded, cut into frames and drawn, using small PNG files that the tests
 * write themselves. Geometry tests draw between BeginTestFrame and EndTestFrame and look at the
 * vertices still pending in the device; colour tests end the frame first and then read pixels
 * back. A pending quad's vertex 0 is the frame's top-left corner and vertex 2 the opposite one.
 * Frame layout is tested directly through LayoutImageFrames and again through LoadImage, where a
 * bad layout ends the process.
 */
#include "graphics/image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "graphics/graphics_test_support.h"
#include "graphics/image_decoder.h"
#include "tests/support/temp_dir.h"

namespace {

class ImageTest : public GraphicsTest {
 protected:
  // The colour is arbitrary: the tests that use this check sizes, positions, flags and errors,
  // while tests that read pixels write their own files.
  String Fixture(const std::string& name, int w, int h) {
    return FromLatin1(WriteSolidPng(temp.File(name), w, h, 40, 80, 120));
  }

  TempDir temp;
};

// Frame origins in surface pixels, in frame index order, so one comparison checks count, order and
// padding offsets together.
std::vector<std::pair<int, int>> FramePositions(const c_Image* image) {
  std::vector<std::pair<int, int>> positions;
  for (const c_Frame* frame : image->frames) positions.emplace_back(frame->x, frame->y);
  return positions;
}

// A runtime error prints its report on standard output and then ends the
// process when standard input has no debugger commands.
void RunWithReportOnStderr(void (*body)(const String&), const String& path) {
  // Reading from /dev/null gives end of file at once, so the process does not sit waiting for a
  // debugger command.
  std::freopen("/dev/null", "r", stdin);
  // EXPECT_EXIT matches its pattern against the child's standard error only, so descriptor 1 is
  // pointed at descriptor 2.
  dup2(2, 1);
  // body is a plain function pointer, so the lambdas passed in cannot capture; that is why the
  // path travels as an argument.
  body(path);
}

TEST_F(ImageTest, SingleFrameCoversTheWholeSurface) {
  c_Image* image = LoadImage(Fixture("a.png", 64, 32), 0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Width(), 64);
  EXPECT_EQ(image->Height(), 32);
  EXPECT_EQ(FramePositions(image), (std::vector<std::pair<int, int>>{{0, 0}}));
  EXPECT_EQ(image->flags, WholeSurface);
  EXPECT_EQ(image->handleX, 0.0f);
  EXPECT_EQ(image->handleY, 0.0f);

  BeginTestFrame();
  DrawImage(image, 10, 20, 0);
  // DrawImage only queues one quad here. The check is an ASSERT because the vertex reads below
  // need those four entries.
  ASSERT_EQ(device->PendingVertexCount(), 4);
  EXPECT_EQ(device->PendingSurface(), image->surface);
  const gxtkVertex& first = device->PendingVertex(0);
  const gxtkVertex& third = device->PendingVertex(2);
  EXPECT_EQ(first.x, 10.0f);
  EXPECT_EQ(first.y, 20.0f);
  EXPECT_EQ(first.u, 0.0f);
  EXPECT_EQ(first.v, 0.0f);
  // The far corner is the position plus the frame size: 10 + 64 = 74 and 20 + 32 = 52.
  EXPECT_EQ(third.x, 74.0f);
  EXPECT_EQ(third.y, 52.0f);
  EXPECT_EQ(third.u, 64 * image->surface->uScale);
  EXPECT_EQ(third.v, 32 * image->surface->vScale);
  EndTestFrame();
}

TEST_F(ImageTest, CenterHandleDrawsCentredOnThePosition) {
  c_Image* image = LoadImage(Fixture("a.png", 64, 32), CenterHandle);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->handleX, 32.0f);
  EXPECT_EQ(image->handleY, 16.0f);
  EXPECT_EQ(image->flags, WholeSurface);  // the CenterHandle bit is not kept

  BeginTestFrame();
  DrawImage(image, 100, 100, 0);
  // The corner is the position less the handle: 100 - 32 = 68 and 100 - 16 = 84.
  EXPECT_EQ(device->PendingVertex(0).x, 68.0f);
  EXPECT_EQ(device->PendingVertex(0).y, 84.0f);
  // Drops the queued quad, so that vertex 0 below belongs to the next draw.
  device->Clear(0, 0, 0);

  // Scaled about the handle: twice the size, still centred.
  DrawImage(image, 100, 100, 0, 2, 2, 0);
  // The handle offset is scaled too: 100 - 2 * 32 = 36 and 100 - 2 * 16 = 68. The quad is then 128
  // x 64, which puts the far corner at 164, 132.
  EXPECT_EQ(device->PendingVertex(0).x, 36.0f);
  EXPECT_EQ(device->PendingVertex(0).y, 68.0f);
  EXPECT_EQ(device->PendingVertex(2).x, 164.0f);
  EXPECT_EQ(device->PendingVertex(2).y, 132.0f);
  device->Clear(0, 0, 0);

  // A quarter turn counter-clockwise: the top-left corner goes to the bottom left.
  DrawImage(image, 100, 100, 90, 1, 1, 0);
  // The corner lies at (-32, -16) from the handle and turns to (-16, 32), giving 84, 132. The
  // tolerance is for sine and cosine rounding.
  EXPECT_NEAR(device->PendingVertex(0).x, 84.0f, 1e-4);
  EXPECT_NEAR(device->PendingVertex(0).y, 132.0f, 1e-4);
  device->Clear(0, 0, 0);

  // The matrix functions left the context matrix as it was.
  image->SetHandle(0, 0);
  // With a zero handle the corner must land exactly on the position; any scale or rotation left
  // over from the draws above would move it.
  DrawImage(image, 5, 6, 0);
  EXPECT_EQ(device->PendingVertex(0).x, 5.0f);
  EXPECT_EQ(device->PendingVertex(0).y, 6.0f);
  EndTestFrame();
}

TEST_F(ImageTest, StripFramesRunAcross) {
  // The strip overload takes only a frame count: 128 / 4 makes each frame 32 wide, at the full
  // height of the file.
  c_Image* image = LoadImage(Fixture("strip.png", 128, 32), 4, 0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Width(), 32);
  EXPECT_EQ(image->Height(), 32);
  EXPECT_EQ(FramePositions(image),
            (std::vector<std::pair<int, int>>{{0, 0}, {32, 0}, {64, 0}, {96, 0}}));
  EXPECT_EQ(image->flags & WholeSurface, 0);

  BeginTestFrame();
  DrawImage(image, 0, 0, 2);
  // Frame 2 spans surface columns 64 to 96.
  EXPECT_EQ(device->PendingVertex(0).u, 64 * image->surface->uScale);
  EXPECT_EQ(device->PendingVertex(2).u, 96 * image->surface->uScale);
  device->Clear(0, 0, 0);
  DrawImageRegion(image, 0, 0, 4, 5, 6, 7, 1);
  // The region is relative to its frame: column 4 of frame 1 is surface column 32 + 4 = 36. Its
  // size, 6 x 7, sets the far corner.
  EXPECT_EQ(device->PendingVertex(0).u, 36 * image->surface->uScale);
  EXPECT_EQ(device->PendingVertex(0).v, 5 * image->surface->vScale);
  EXPECT_EQ(device->PendingVertex(2).x, 6.0f);
  EXPECT_EQ(device->PendingVertex(2).y, 7.0f);
  device->Clear(0, 0, 0);
  // A frame index outside the frames draws nothing.
  DrawImage(image, 0, 0, 4);
  EXPECT_EQ(device->PendingVertexCount(), 0);
  EndTestFrame();
}

TEST_F(ImageTest, GridFramesRunAcrossThenDown) {
  c_Image* image = LoadImage(Fixture("grid.png", 100, 50), 30, 20, 6, 0);
  ASSERT_NE(image, nullptr);
  // Three columns of 30 fit in 100, leaving 10 pixels unused, so the fourth frame starts the
  // second row.
  EXPECT_EQ(FramePositions(image), (std::vector<std::pair<int, int>>{
                                       {0, 0}, {30, 0}, {60, 0}, {0, 20}, {30, 20}, {60, 20}}));
  EXPECT_EQ(image->Width(), 30);
  EXPECT_EQ(image->Height(), 20);
}

TEST(ImageFrameLayout, FitsOrFails) {
  struct Case {
    int x, y, frameWidth, frameHeight, count, srcWidth, srcHeight;
    bool fits;
    std::vector<std::pair<int, int>> frames;
  };
  // A count of zero fits and yields no frames, while a negative count fails. In the last case the
  // first frame covers columns 50..80; the next would end at 110, so it wraps to column 0, not
  // back to 50, and its rows 30..50 just fit.
  const Case cases[] = {
      {0, 0, 30, 20, 6, 100, 50, true, {{0, 0}, {30, 0}, {60, 0}, {0, 20}, {30, 20}, {60, 20}}},
      {0, 0, 30, 20, 7, 100, 50, false, {}},   // the seventh would need rows 40..60
      {0, 0, 101, 10, 1, 100, 50, false, {}},  // wider than the source
      {0, 0, 30, 20, 0, 100, 50, true, {}},
      {0, 0, 30, 20, -1, 100, 50, false, {}},
      {50, 10, 30, 20, 2, 100, 50, true, {{50, 10}, {0, 30}}},
  };
  for (const Case& c : cases) {
    std::vector<c_Frame*> frames;
    // The 5 and 7 are added to each stored position but do not count towards the fit: the last
    // case ends exactly at row 50 and still passes.
    EXPECT_EQ(LayoutImageFrames(c.x, c.y, c.frameWidth, c.frameHeight, c.count, 5, 7, c.srcWidth,
                                c.srcHeight, frames),
              c.fits)
        << c.count << " frames of " << c.frameWidth << "x" << c.frameHeight;
    if (!c.fits) continue;
    std::vector<std::pair<int, int>> positions;
    for (const c_Frame* f : frames) positions.emplace_back(f->x - 5, f->y - 7);
    EXPECT_EQ(positions, c.frames);
  }
}

using ImageDeathTest = ImageTest;

TEST_F(ImageDeathTest, LayoutErrorsEndTheProgramWithTheirMessage) {
  // The child process runs the test binary again up to the death statement, instead of carrying on
  // from a fork of a process that already has a device.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const String grid = Fixture("grid.png", 100, 50);
  EXPECT_EXIT(
      RunWithReportOnStderr([](const String& path) { LoadImage(path, 30, 20, 7, 0); }, grid),
      testing::ExitedWithCode(255), "Tamarind Runtime Error : Image frame outside surface");
  EXPECT_EXIT(RunWithReportOnStderr(
                  [](const String& path) {
                    // Loading has already initialised the image, so the second Init is an error
                    // even with the same surface.
                    c_Image* image = LoadImage(path, 0);
                    image->Init(image->surface, 1, 0);
                  },
                  grid),
              testing::ExitedWithCode(255), "Image already initialized");
  // LayoutImageFrames accepts a count of zero, as FitsOrFails shows, but loading a strip of zero
  // frames is an error.
  EXPECT_EXIT(RunWithReportOnStderr([](const String& path) { LoadImage(path, 0, 0); }, grid),
              testing::ExitedWithCode(255), "Image frame outside surface");
}

TEST_F(ImageTest, PaddingShrinksEveryFrame) {
  c_Image* image = LoadImage(Fixture("pad.png", 34, 34), XYPadding);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(FramePositions(image), (std::vector<std::pair<int, int>>{{1, 1}}));
  EXPECT_EQ(image->Width(), 32);
  EXPECT_EQ(image->Height(), 32);
  // WholeSurface is absent because the 32 x 32 frame no longer covers the 34 x 34 surface.
  EXPECT_EQ(image->flags, XYPadding);

  c_Image* strip = LoadImage(Fixture("padstrip.png", 68, 34), 2, PadX | CenterHandle);
  ASSERT_NE(strip, nullptr);
  // Each 34-wide cell loses one column per side, so the frames start at 0 + 1 and 34 + 1. PadX
  // leaves the height at 34, hence a vertical handle of 17.
  EXPECT_EQ(FramePositions(strip), (std::vector<std::pair<int, int>>{{1, 0}, {35, 0}}));
  EXPECT_EQ(strip->Width(), 32);
  EXPECT_EQ(strip->handleX, 16.0f);  // from the padded size
  EXPECT_EQ(strip->handleY, 17.0f);
}

TEST_F(ImageTest, PixelsArePremultipliedByAlpha) {
  String greyAlpha = FromLatin1(WritePng(temp.File("ga.png"), 2, 1, 2, {200, 128, 255, 255}));
  String rgba =
      FromLatin1(WritePng(temp.File("rgba.png"), 2, 1, 4, {255, 128, 0, 0, 255, 255, 255, 128}));
  String rgb = FromLatin1(WritePng(temp.File("rgb.png"), 1, 1, 3, {1, 2, 3}));

  gxtkSurface* s = device->SurfaceFromFile(greyAlpha);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->depth, 2);
  EXPECT_EQ(s->format, static_cast<unsigned>(GL_LUMINANCE_ALPHA));
  // 200 * 128 / 255 is 100.4, stored as 100; the opaque second pixel is unchanged.
  EXPECT_EQ(std::vector<int>(s->pixels, s->pixels + 4), (std::vector<int>{100, 128, 255, 255}));

  s = device->SurfaceFromFile(rgba);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->depth, 4);
  // Zero alpha wipes the colour completely, and white at alpha 128 becomes 128 in every channel.
  EXPECT_EQ(std::vector<int>(s->pixels, s->pixels + 8),
            (std::vector<int>{0, 0, 0, 0, 128, 128, 128, 128}));

  s = device->SurfaceFromFile(rgb);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->format, static_cast<unsigned>(GL_RGB));
  EXPECT_EQ(std::vector<int>(s->pixels, s->pixels + 3), (std::vector<int>{1, 2, 3}));
}

TEST_F(ImageTest, DrawnImageReadsBackExact) {
  // Two opaque colours, one transparent pixel and one half-transparent white.
  String path = FromLatin1(WritePng(temp.File("px.png"), 2, 2, 4,
                                    {86, 60, 106, 255, 143, 31, 87, 255,  //
                                     255, 0, 0, 0, 255, 255, 255, 128}));
  c_Image* image = LoadImage(path, 0);
  ASSERT_NE(image, nullptr);
  BeginTestFrame();
  ClearScreen(0, 0, 40);
  DrawImage(image, 20, 30, 0);
  DrawImage(image, 20, 40, 0, 3, 3, 0);  // scaled up, nearest-neighbour
  EndTestFrame();
  EXPECT_EQ(PixelAt(20, 30), Argb(86, 60, 106));
  EXPECT_EQ(PixelAt(21, 30), Argb(143, 31, 87));
  EXPECT_EQ(PixelAt(20, 31), Argb(0, 0, 40));
  EXPECT_EQ(PixelAt(21, 31), Argb(128, 128, 148));  // 128 + 40 * 127 / 255 rounded
  EXPECT_EQ(PixelAt(22, 30), Argb(0, 0, 40));
  // At 3x the top-right source pixel covers columns 23..25 and rows 40..42, so this is its last
  // corner. Row 43 already belongs to the transparent pixel below.
  EXPECT_EQ(PixelAt(25, 42), Argb(143, 31, 87));
  EXPECT_EQ(PixelAt(20, 43), Argb(0, 0, 40));
}

TEST_F(ImageTest, TintedByTheCurrentColour) {
  // White texels multiplied by the current colour give that colour exactly.
  c_Image* image = LoadImage(FromLatin1(WriteSolidPng(temp.File("w.png"), 4, 4, 255, 255, 255)), 0);
  ASSERT_NE(image, nullptr);
  BeginTestFrame();
  ClearScreen(0, 0, 0);
  SetColor(148, 144, 164);
  DrawImage(image, 0, 0, 0);
  EndTestFrame();
  EXPECT_EQ(PixelAt(1, 1), Argb(148, 144, 164));
}

TEST_F(ImageTest, MissingFileGivesNull) {
  const String missing = FromLatin1(temp.File("missing.png"));
  EXPECT_EQ(LoadImage(missing, 0), nullptr);
  EXPECT_EQ(LoadImage(missing, 2, 0), nullptr);
  EXPECT_EQ(LoadImage(missing, 8, 8, 1, 0), nullptr);
  // This file exists but cannot be decoded, which also gives null rather than an error.
  const String notAnImage = FromLatin1(temp.Write("bad.png", "not an image"));
  EXPECT_EQ(LoadImage(notAnImage, 0), nullptr);
  // The -1 shows that a failed decode leaves the width untouched.
  int w = -1, h = -1, d = -1;
  EXPECT_EQ(DecodeImageFile(missing, w, h, d), nullptr);
  EXPECT_EQ(w, -1);
}

TEST_F(ImageTest, TexturesAreMadePerGraphicsGeneration) {
  const int generation = graphicsGeneration;
  const String path = FromLatin1(WriteSolidPng(temp.File("gen.png"), 3, 5, 10, 200, 30));
  // Before any window: the surface is made, its texture waits.
  graphicsGeneration = 0;
  c_Image* image = LoadImage(path, 0);
  ASSERT_NE(image, nullptr);
  // -1 marks a surface that has no texture yet.
  EXPECT_EQ(image->surface->generation, -1);
  graphicsGeneration = generation;

  BeginTestFrame();
  ClearScreen(0, 0, 0);
  DrawImage(image, 50, 50, 0);
  EndTestFrame();
  EXPECT_EQ(image->surface->generation, generation);
  // The scale comes from the image's own width of 3, not from a width rounded up to 4.
  EXPECT_EQ(image->surface->uScale, 1.0f / 3);
  // The image covers columns 50..52 and rows 50..54, so this is its last pixel and the next check
  // is just outside.
  EXPECT_EQ(PixelAt(52, 54), Argb(10, 200, 30));
  EXPECT_EQ(PixelAt(53, 54), Argb(0, 0, 0));

  // A new context: the texture is made again from the kept pixels.
  const unsigned oldTexture = image->surface->texture;
  graphicsGeneration = generation + 1;
  BeginTestFrame();
  ClearScreen(0, 0, 0);
  DrawImage(image, 60, 50, 0);
  EndTestFrame();
  EXPECT_EQ(image->surface->generation, generation + 1);
  EXPECT_NE(image->surface->texture, oldTexture);
  EXPECT_EQ(PixelAt(62, 54), Argb(10, 200, 30));
  // The generation is a global, so it is put back for the tests that run after this one.
  graphicsGeneration = generation;
}

TEST(PowerOfTwo, RoundsUp) {
  // Zero gives 1, exact powers stay as they are, and anything between goes up, such as 100 to 128.
  const std::pair<int, int> cases[] = {{0, 1},   {1, 1},     {2, 2},    {3, 4},
                                       {60, 64}, {100, 128}, {128, 128}};
  for (const auto& c : cases) EXPECT_EQ(PowerOfTwoAtLeast(c.first), c.second) << c.first;
}

}  // namespace
