/*
 * Paints the background first and then four letters over it, copying their ink from the font sheet
 * at double size. DrawAppIcon works out the layout, and DrawLetter reports a missing glyph, which
 * discards the whole icon.
 */
#include "tools/app_icon.h"

#include <algorithm>

namespace {

// Capitals sit in columns 1..8 and rows 2..9 of their 11 x 12 cell.
constexpr int kInkLeft = 1, kInkTop = 2, kInkSize = 8;
constexpr int kScale = 2;
constexpr int kLetterGap = 4, kLineGap = 6;
constexpr int kFrame = 2, kCornerCut = 3;

void Fill(uint8_t* pixel, int r, int g, int b) {
  pixel[0] = static_cast<uint8_t>(r);
  pixel[1] = static_cast<uint8_t>(g);
  pixel[2] = static_cast<uint8_t>(b);
  pixel[3] = 255;
}

// A rounded square: corners cut diagonally, a frame, the panel inside.
void DrawBackground(RgbaImage& icon) {
  const int last = kAppIconSize - 1;
  for (int y = 0; y < kAppIconSize; ++y) {
    for (int x = 0; x < kAppIconSize; ++x) {
      const int dx = std::min(x, last - x), dy = std::min(y, last - y);
      // dx and dy are distances to the nearest edges, so one test serves all four corners. Each
      // loses the six pixels whose distances add up to less than 3.
      if (dx + dy < kCornerCut) continue;  // transparent corner
      // The last condition carries the frame along the diagonal cut: (2, 2) adds up to 4 and is
      // frame, while (2, 3) is panel.
      const bool frame = dx < kFrame || dy < kFrame || dx + dy < kCornerCut + kFrame;
      if (frame)
        Fill(icon.Pixel(x, y), 38, 38, 38);
      else
        Fill(icon.Pixel(x, y), 86, 60, 106);
    }
  }
}

bool DrawLetter(RgbaImage& icon, const GlyphSheet& font, char letter, int left, int top) {
  const int glyph = letter - font.firstCode;
  if (glyph < 0 || glyph >= static_cast<int>(font.ink.size())) return false;
  for (int row = 0; row < kInkSize; ++row)
    for (int col = 0; col < kInkSize; ++col) {
      if (!font.ink[glyph][(kInkTop + row) * font.cellWidth + kInkLeft + col]) continue;
      for (int sy = 0; sy < kScale; ++sy)
        for (int sx = 0; sx < kScale; ++sx)
          Fill(icon.Pixel(left + col * kScale + sx, top + row * kScale + sy), 255, 255, 255);
    }
  return true;
}

}  // namespace

RgbaImage DrawAppIcon(const GlyphSheet& font) {
  // Cells under 9 x 10 would put the ink box outside the glyph's data.
  if (font.cellWidth < kInkLeft + kInkSize || font.cellHeight < kInkTop + kInkSize) return {};
  RgbaImage icon(kAppIconSize, kAppIconSize);
  DrawBackground(icon);
  // Letters are 16 pixels wide, so left = (48 - 32 - 4) / 2 = 6 and top = (48 - 32 - 6) / 2 = 5;
  // the second column starts at 26 and the second line at 27.
  const int letter = kInkSize * kScale;
  const int left = (kAppIconSize - 2 * letter - kLetterGap) / 2;
  const int top = (kAppIconSize - 2 * letter - kLineGap) / 2;
  const char* lines[] = {"KV", "TR"};
  for (int line = 0; line < 2; ++line)
    for (int i = 0; i < 2; ++i)
      if (!DrawLetter(icon, font, lines[line][i], left + i * (letter + kLetterGap),
                      top + line * (letter + kLineGap)))
        return {};
  return icon;
}
