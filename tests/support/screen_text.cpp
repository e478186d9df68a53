/*
 * Turns pixels back into text by testing each cell against the glyph masks in code order and
 * taking the first that fits. LoadPng() supplies the font strip, of which ScreenFont keeps just
 * the alpha values; ReadScreenText() then goes through the cells from left to right. Without a
 * loaded font it returns count substitute characters and looks at no pixels.
 */
#include "tests/support/screen_text.h"

#include <stb/stb_image.h>

namespace {

constexpr int kW = ScreenFont::kCellWidth;
constexpr int kH = ScreenFont::kCellHeight;

// How a glyph pixel is compared: exactly by the alpha > 127 rule, or with
// half-transparent edge pixels left out (they blend to a colour that may or
// may not differ from the background).
enum class Match { kExact, kSolidOnly };

// The mask drops the alpha byte, so 0xFF262626 and 0x00262626 are the same background.
bool IsInk(uint32_t pixel, const std::vector<uint32_t>& backgrounds) {
  for (uint32_t b : backgrounds)
    if (((pixel ^ b) & 0xFFFFFFu) == 0) return false;
  return true;
}

bool GlyphMatches(const PixelBlock& pixels, const ScreenFont& font, int code, int x0, int y0,
                  const std::vector<uint32_t>& backgrounds, Match mode) {
  for (int r = 0; r < kH; ++r) {
    int py = y0 + r;
    // Skipped pixels count as agreeing, so a cell wholly outside the block matches the first
    // glyph, the space.
    if (py < 0 || py >= pixels.height) continue;
    for (int c = 0; c < kW; ++c) {
      int px = x0 + c;
      if (px < 0 || px >= pixels.width) continue;
      bool ink = IsInk(pixels.At(px, py), backgrounds);
      uint8_t a = font.Alpha(code, c, r);
      if (mode == Match::kSolidOnly && a != 0 && a != 255) continue;
      if (ink != (a > 127)) return false;
    }
  }
  return true;
}

char ReadCell(const PixelBlock& pixels, const ScreenFont& font, int x0, int y0,
              const std::vector<uint32_t>& backgrounds) {
  // The exact pass covers the whole font before the looser one starts; otherwise a loose match on
  // a low code could hide an exact match on a higher one.
  for (Match mode : {Match::kExact, Match::kSolidOnly}) {
    for (int i = 0; i < ScreenFont::kGlyphCount; ++i) {
      int code = ScreenFont::kFirstCode + i;
      if (GlyphMatches(pixels, font, code, x0, y0, backgrounds, mode))
        return static_cast<char>(code);
    }
  }
  return '\x1a';
}

}  // namespace

bool LoadPng(const std::string& path, PixelBlock& out) {
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) return false;
  out.width = w;
  out.height = h;
  out.argb.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < out.argb.size(); ++i) {
    const unsigned char* p = data + 4 * i;
    // stb_image delivers four bytes per pixel in the order R, G, B, A: opaque red (255, 0, 0, 255)
    // becomes 0xFFFF0000.
    out.argb[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
  stbi_image_free(data);
  return true;
}

bool ScreenFont::Load(const std::string& pngPath) {
  PixelBlock strip;
  return LoadPng(pngPath, strip) && LoadStrip(strip);
}

bool ScreenFont::LoadStrip(const PixelBlock& strip) {
  if (strip.width != kW * kGlyphCount || strip.height != kH) return false;
  alpha_.assign(static_cast<size_t>(kGlyphCount) * kH * kW, 0);
  // Glyph 1, row 2, column 3 comes from strip pixel (14, 2) and lands at index (1 * 12 + 2) * 11 +
  // 3 = 157, the place where Alpha() looks for it.
  for (int g = 0; g < kGlyphCount; ++g)
    for (int r = 0; r < kH; ++r)
      for (int c = 0; c < kW; ++c)
        alpha_[(static_cast<size_t>(g) * kH + r) * kW + c] =
            static_cast<uint8_t>(strip.At(g * kW + c, r) >> 24);
  return true;
}

std::string ReadScreenText(const PixelBlock& pixels, const ScreenFont& font, int x, int y,
                           int count, uint32_t background) {
  return ReadScreenText(pixels, font, x, y, count, std::vector<uint32_t>{background});
}

std::string ReadScreenText(const PixelBlock& pixels, const ScreenFont& font, int x, int y,
                           int count, const std::vector<uint32_t>& backgrounds) {
  std::string text;
  if (!font.loaded()) return std::string(static_cast<size_t>(count), '\x1a');
  for (int k = 0; k < count; ++k) text += ReadCell(pixels, font, x + kW * k, y, backgrounds);
  return text;
}
