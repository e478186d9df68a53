/*
 * Copies each glyph's ink into its own cell of a single row, writing inked pixels only.
 */
#include "tools/font_strip.h"

RgbaImage BuildFontStrip(const GlyphSheet& sheet, bool padded) {
  const int border = padded ? 1 : 0;
  const int cellWidth = sheet.cellWidth + 2 * border;
  const int cellHeight = sheet.cellHeight + 2 * border;
  RgbaImage strip(cellWidth * static_cast<int>(sheet.ink.size()), cellHeight);
  for (size_t g = 0; g < sheet.ink.size(); ++g) {
    for (int y = 0; y < sheet.cellHeight; ++y) {
      for (int x = 0; x < sheet.cellWidth; ++x) {
        if (!sheet.ink[g][y * sheet.cellWidth + x]) continue;
        // For padded 11 x 12 glyphs a cell is 13 wide, so glyph 2 starts at x = 2 * 13 + 1 = 27, y
        // = 1.
        uint8_t* p = strip.Pixel(static_cast<int>(g) * cellWidth + border + x, border + y);
        p[0] = p[1] = p[2] = p[3] = 255;
      }
    }
  }
  return strip;
}
