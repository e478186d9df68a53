// Finding the parts of the window where two recorded frames differ: every
// pixel a changed primitive may touch must be inside the damage, and what did
// not change must stay out of it.
#include "graphics/frame_damage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "graphics/frame_recording.h"
#include "graphics/recording_test_support.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A frame in the tracker's shape: a clear, a full-window background, a
// translucent panel over it, a row of glyph-sized quads and a line.
struct Frame {
  uint32_t backgroundColour = 0xFF6A3C56u;
  float quadX = 100, quadY = 100;
  int glyphs = 20;
  float lineY = 300;
  bool scissoredClear = false;
  int clearBoxX = 300;
  float nanAt = 0;  // a quad with a NaN corner when not 0
};

void Record(gxtkFrameRecording& r, const Frame& f) {
  BeginTestRecording(r);
  r.AddClear(0, 0, 0);
  AddTestQuad(r, 0, 0, 640, 475, f.backgroundColour);
  AddTestQuad(r, 20, 20, 300, 300, 0x80000000u);  // translucent, over the quads below
  // Glyph-like quads in one batch, 11 pixels apart.
  std::vector<gxtkVertex> glyphs;
  for (int i = 0; i < f.glyphs; ++i) {
    const float x = 30 + 11.0f * i, y = 400;
    glyphs.push_back({x, y, 0, 0, kWhite});
    glyphs.push_back({x + 10, y, 1, 0, kWhite});
    glyphs.push_back({x + 10, y + 12, 1, 1, kWhite});
    glyphs.push_back({x, y + 12, 0, 1, kWhite});
  }
  r.AddBatch(gxtkGraphics::kQuads, nullptr, 0, glyphs.data(), static_cast<int>(glyphs.size()));
  AddTestQuad(r, f.quadX, f.quadY, 16, 16, 0xFF0000FFu);
  gxtkVertex line[2] = {{500.5f, f.lineY, 0, 0, kWhite}, {600.5f, f.lineY, 0, 0, kWhite}};
  r.AddBatch(gxtkGraphics::kLines, nullptr, 0, line, 2);
  if (f.nanAt != 0) {
    AddTestQuad(r, f.nanAt, f.nanAt, std::numeric_limits<float>::quiet_NaN(), 4, kWhite);
  }
  if (f.scissoredClear) {
    const int box[4] = {f.clearBoxX, 100, 50, 40};  // GL window coordinates
    r.AddScissor(true, box);
    r.AddClear(10, 10, 10);
    const int off[4] = {};
    r.AddScissor(false, off);
  }
}

bool Covers(const std::vector<gxtkRect>& rects, const gxtkRect& area) {
  // Every pixel of area lies in some rectangle.
  for (int y = area.y0; y < area.y1; ++y) {
    for (int x = area.x0; x < area.x1; ++x) {
      bool inside = false;
      for (const gxtkRect& r : rects)
        inside = inside || (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1);
      if (!inside) return false;
    }
  }
  return true;
}

bool Touches(const std::vector<gxtkRect>& rects, const gxtkRect& area) {
  for (const gxtkRect& r : rects) {
    if (r.Intersects(area)) return true;
  }
  return false;
}

struct Damage {
  bool partial = false;
  std::vector<gxtkRect> rects;
};

Damage Between(const Frame& before, const Frame& after) {
  gxtkFrameRecording a, b;
  Record(a, before);
  Record(b, after);
  a.index().Build(a);
  b.index().Build(b);
  gxtkFrameDamage damage;
  Damage result;
  result.partial = damage.Find(a, a.index(), b, b.index(), result.rects);
  return result;
}

TEST(FrameDamage, SameFrameHasNone) {
  const Damage d = Between(Frame(), Frame());
  EXPECT_TRUE(d.partial);
  EXPECT_TRUE(d.rects.empty());
}

TEST(FrameDamage, CoversWhatChangedAndLeavesTheRestOut) {
  struct Case {
    const char* what;
    std::function<void(Frame&)> change;
    std::vector<gxtkRect> mustCover;  // pixels the change may touch
    std::vector<gxtkRect> mustMiss;   // pixels nothing changed in
  };
  const gxtkRect glyphRow{30, 400, 250, 412};
  const gxtkRect line{500, 299, 602, 302};
  const std::vector<Case> cases = {
      // A filled shape reaches the pixels whose centres it covers: none
      // beyond its whole-pixel edges.
      {"quad moved under the panel",
       [](Frame& f) { f.quadX = 140; },
       {{100, 100, 116, 116}, {140, 100, 156, 116}},
       {glyphRow, {100, 96, 156, 100}, {100, 116, 156, 120}}},
      {"quad moved to half-pixel edges",
       [](Frame& f) {
         f.quadX = 140.5f;
         f.quadY = 99.5f;
       },
       {{100, 100, 116, 116}, {140, 99, 157, 116}},
       {glyphRow, {100, 92, 156, 96}, {100, 116, 156, 120}}},
      {"one glyph fewer: the rest of the row and the rows around it still match",
       [](Frame& f) { f.glyphs = 19; },
       {{239, 400, 249, 412}},
       {{30, 400, 190, 412}, {30, 396, 250, 400}, {30, 412, 250, 416}}},
      {"line moved, drawn with a half-pixel offset",
       [](Frame& f) { f.lineY = 310.5f; },
       {line, {500, 309, 602, 312}},
       {glyphRow}},
      {"scissored clear moved",
       [](Frame& f) {
         f.scissoredClear = true;
         f.clearBoxX = 310;
       },
       {{310, 335, 360, 375}},
       {glyphRow}},
      {"primitive with a NaN corner: anywhere",
       [](Frame& f) { f.nanAt = 50; },
       {{0, 0, 640, 475}},
       {}},
  };
  for (const Case& c : cases) {
    Frame after;
    c.change(after);
    const Damage d = Between(Frame(), after);
    if (!d.partial) {  // a full redraw covers everything, but only near-full damage may ask for it
      EXPECT_TRUE(c.mustMiss.empty()) << c.what;
      continue;
    }
    EXPECT_LE(d.rects.size(), gxtkFrameDamage::kMaxRects) << c.what;
    for (const gxtkRect& area : c.mustCover) {
      gxtkRect visible{std::max(area.x0, 0), std::max(area.y0, 0), std::min(area.x1, 640),
                       std::min(area.y1, 475)};
      EXPECT_TRUE(Covers(d.rects, visible)) << c.what;
    }
    for (const gxtkRect& area : c.mustMiss) EXPECT_FALSE(Touches(d.rects, area)) << c.what;
  }
}

TEST(FrameDamage, ScissoredClearCountsOnlyInsideItsBox) {
  Frame before;
  before.scissoredClear = true;
  Frame after = before;
  after.clearBoxX = 320;
  const Damage d = Between(before, after);
  ASSERT_TRUE(d.partial);
  // Box (300 or 320, GL y 100, 50 x 40) is window rows 335..374.
  EXPECT_TRUE(Covers(d.rects, {300, 335, 370, 375}));
  EXPECT_FALSE(Touches(d.rects, {0, 0, 640, 300}));
}

TEST(FrameDamage, ChangedBackgroundAsksForAFullRedraw) {
  Frame after;
  after.backgroundColour = 0xFF6A3C57u;
  EXPECT_FALSE(Between(Frame(), after).partial);
}

TEST(FrameDamage, ChangedSurfaceVersionIsDamage) {
  auto record = [](gxtkFrameRecording& r, uint64_t version) {
    gxtkFrameStart start;
    start.width = start.framebufferWidth = 640;
    start.height = start.framebufferHeight = 475;
    r.Begin(start);
    gxtkVertex v[4] = {{200, 200, 0, 0, kWhite},
                       {232, 200, 1, 0, kWhite},
                       {232, 216, 1, 1, kWhite},
                       {200, 216, 0, 1, kWhite}};
    r.AddBatch(gxtkGraphics::kQuads, reinterpret_cast<gxtkSurface*>(0x1000), version, v, 4);
  };
  gxtkFrameRecording a, b;
  record(a, 1);
  record(b, 2);
  a.index().Build(a);
  b.index().Build(b);
  gxtkFrameDamage damage;
  std::vector<gxtkRect> rects;
  ASSERT_TRUE(damage.Find(a, a.index(), b, b.index(), rects));
  EXPECT_TRUE(Covers(rects, {200, 200, 232, 216}));
}

}  // namespace
