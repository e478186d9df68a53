// Reads text back from the tracker's screen. The screen draws every character
// as one 11 x 12 cell of the project's font strip (pithfont.png: 96 glyphs for
// codes 32..127, white ink on transparent), so a pixel block taken from the
// window (a screenshot or glReadPixels) can be turned back into characters by
// comparing each cell's ink with the glyph masks. Used by the ui tests and
// the end-to-end suite.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PixelBlock {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // 0xAARRGGBB, rows top-down

  uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

class ScreenFont {
 public:
  static constexpr int kCellWidth = 11;
  static constexpr int kCellHeight = 12;
  static constexpr int kFirstCode = 32;
  static constexpr int kGlyphCount = 96;

  // Reads the font strip from a PNG file; false when it is missing or not
  // 1056 x 12.
  bool Load(const std::string& pngPath);
  // The same from pixels already in memory (a strip of kGlyphCount cells).
  bool LoadStrip(const PixelBlock& strip);

  bool loaded() const { return !alpha_.empty(); }
  // Alpha of glyph pixel (x, y) of character code, 0..255.
  uint8_t Alpha(int code, int x, int y) const {
    return alpha_[(static_cast<size_t>(code - kFirstCode) * kCellHeight + y) * kCellWidth + x];
  }

 private:
  std::vector<uint8_t> alpha_;  // glyph-major, then rows, then columns
};

// Reads `count` cells starting at (x, y), cell k at (x + 11 k, y). A pixel is
// ink when its RGB differs from the RGB of `background`; a glyph pixel is ink
// when its alpha is above 127. Cells clipped by the block's edges compare
// only their visible pixels. A cell that matches no glyph reads as '\x1a'.
std::string ReadScreenText(const PixelBlock& pixels, const ScreenFont& font, int x, int y,
                           int count, uint32_t background);

// The same where a cell may lie on several background colours (a text line
// that overlaps two panels): a pixel is ink when its RGB matches none of them.
std::string ReadScreenText(const PixelBlock& pixels, const ScreenFont& font, int x, int y,
                           int count, const std::vector<uint32_t>& backgrounds);

// Loads any PNG into a pixel block (alpha 255 when the file has none).
bool LoadPng(const std::string& path, PixelBlock& out);
