#include "tests/support/screen_text.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr int kW = ScreenFont::kCellWidth;
constexpr int kH = ScreenFont::kCellHeight;
constexpr uint32_t kBar = 0xFF262626;  // header bar (38,38,38)
constexpr uint32_t kInk = 0xFFAB2568;  // a text colour

// A strip whose glyphs are distinct pseudo-random masks; space stays empty,
// and 'B' differs from 'A' only in its top row.
PixelBlock SyntheticStrip() {
  PixelBlock strip;
  strip.width = kW * ScreenFont::kGlyphCount;
  strip.height = kH;
  strip.argb.assign(static_cast<size_t>(strip.width) * kH, 0x00FFFFFF);
  uint32_t seed = 12345;
  for (int g = 1; g < ScreenFont::kGlyphCount; ++g)
    for (int r = 0; r < kH; ++r)
      for (int c = 0; c < kW; ++c) {
        seed = seed * 1664525u + 1013904223u;
        if ((seed >> 28) & 1) strip.argb[r * strip.width + g * kW + c] = 0xFFFFFFFF;
      }
  int a = 'A' - 32, b = 'B' - 32;
  for (int r = 1; r < kH; ++r)
    for (int c = 0; c < kW; ++c)
      strip.argb[r * strip.width + b * kW + c] = strip.argb[r * strip.width + a * kW + c];
  strip.argb[b * kW] = (strip.argb[a * kW] >> 24) ? 0x00FFFFFF : 0xFFFFFFFF;
  return strip;
}

// Draws text the way the screen does: glyph ink in `ink` over `background`.
void Draw(PixelBlock& screen, const ScreenFont& font, int x, int y, const std::string& text,
          uint32_t ink) {
  for (size_t k = 0; k < text.size(); ++k)
    for (int r = 0; r < kH; ++r)
      for (int c = 0; c < kW; ++c) {
        int px = x + kW * static_cast<int>(k) + c, py = y + r;
        if (px < 0 || py < 0 || px >= screen.width || py >= screen.height) continue;
        if (font.Alpha(static_cast<unsigned char>(text[k]), c, r) > 127)
          screen.argb[static_cast<size_t>(py) * screen.width + px] = ink;
      }
}

PixelBlock Screen(uint32_t background) {
  PixelBlock s;
  s.width = 640;
  s.height = 475;
  s.argb.assign(static_cast<size_t>(s.width) * s.height, background);
  return s;
}

TEST(ScreenText, ReadsBackEveryPrintableCharacter) {
  ScreenFont font;
  ASSERT_TRUE(font.LoadStrip(SyntheticStrip()));
  std::string all;
  for (int c = 32; c < 127; ++c) all += static_cast<char>(c);
  PixelBlock screen = Screen(kBar);
  Draw(screen, font, 3, 40, all.substr(0, 50), kInk);
  Draw(screen, font, 3, 52, all.substr(50), kInk);
  EXPECT_EQ(ReadScreenText(screen, font, 3, 40, 50, kBar) +
                ReadScreenText(screen, font, 3, 52, static_cast<int>(all.size()) - 50, kBar),
            all);
}

TEST(ScreenText, ClippedCellsCompareOnlyTheirVisibleRows) {
  ScreenFont font;
  ASSERT_TRUE(font.LoadStrip(SyntheticStrip()));
  PixelBlock screen = Screen(kBar);
  Draw(screen, font, 0, -1, "Standby...", kInk);
  EXPECT_EQ(ReadScreenText(screen, font, 0, -1, 10, kBar), "Standby...");
  // Right edge: the last cell shows only 2 of its 11 columns.
  Draw(screen, font, 640 - 13, 100, "xy", kInk);
  EXPECT_EQ(ReadScreenText(screen, font, 640 - 13, 100, 1, kBar), "x");
  // 'B' and 'A' differ only in the top row: with it hidden the lower code wins,
  // with it shown each reads as itself.
  Draw(screen, font, 300, -1, "B", kInk);
  EXPECT_EQ(ReadScreenText(screen, font, 300, -1, 1, kBar), "A");
  Draw(screen, font, 100, 200, "BA", kInk);
  EXPECT_EQ(ReadScreenText(screen, font, 100, 200, 2, kBar), "BA");
}

TEST(ScreenText, UnknownInkAndWrongBackgroundReadAsSubstitutes) {
  ScreenFont font;
  ASSERT_TRUE(font.LoadStrip(SyntheticStrip()));
  PixelBlock screen = Screen(kBar);
  Draw(screen, font, 20, 20, "ok", kInk);
  uint32_t& p = screen.argb[25 * screen.width + 25];  // one pixel of 'o' flipped
  p = p == kBar ? kInk : kBar;
  EXPECT_EQ(ReadScreenText(screen, font, 20, 20, 2, kBar), "\x1ak");
  // Background compared by RGB only: alpha of the background is ignored.
  EXPECT_EQ(ReadScreenText(screen, font, 20 + kW, 20, 1, kBar & 0x00FFFFFF), "k");
  // Wrong background: every pixel is ink, nothing matches.
  EXPECT_EQ(ReadScreenText(screen, font, 20, 20, 2, 0xFF000000), "\x1a\x1a");
}

// The first pattern line starts two pixels above the pattern area, on the
// header bar.
TEST(ScreenText, CellsAcrossTwoBackgroundsReadWithBoth) {
  ScreenFont font;
  ASSERT_TRUE(font.LoadStrip(SyntheticStrip()));
  PixelBlock screen = Screen(0xFF000000);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < screen.width; ++x) screen.argb[y * screen.width + x] = kBar;
  Draw(screen, font, 44, 12, "C-3", kInk);
  EXPECT_EQ(ReadScreenText(screen, font, 44, 12, 3, std::vector<uint32_t>{0xFF000000, kBar}),
            "C-3");
  EXPECT_EQ(ReadScreenText(screen, font, 44, 12, 3, 0xFF000000), "\x1a\x1a\x1a");
}

TEST(ScreenText, NoFontReadsNothing) {
  ScreenFont font;
  EXPECT_FALSE(font.loaded());
  EXPECT_FALSE(font.Load("/nonexistent/pithfont.png"));
  EXPECT_EQ(ReadScreenText(Screen(kBar), font, 0, 0, 3, kBar), "\x1a\x1a\x1a");
}

// With the project's own font (once the asset build has made it): every
// glyph must be unique, or the reader could not tell characters apart.
TEST(ScreenText, ProjectFontGlyphsAreDistinct) {
  std::string path = std::string(KVTR_DATA_DIR) + "/pithfont.png";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " not built yet";
  ScreenFont font;
  ASSERT_TRUE(font.Load(path));
  std::string all;
  for (int c = 33; c < 127; ++c) all += static_cast<char>(c);
  PixelBlock screen = Screen(kBar);
  Draw(screen, font, 1, 1, all.substr(0, 50), kInk);
  Draw(screen, font, 1, 20, all.substr(50), kInk);
  EXPECT_EQ(ReadScreenText(screen, font, 1, 1, 50, kBar) +
                ReadScreenText(screen, font, 1, 20, static_cast<int>(all.size()) - 50, kBar),
            all);
}

}  // namespace
