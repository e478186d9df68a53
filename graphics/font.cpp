/*
 * TextWidth sums the advances of the glyphs GlyphOf finds; codes 0 to 255 come from an array
 * refilled whenever the size of glyphs has changed, other codes from the map.
 */
#include "graphics/font.h"

#include <algorithm>

float c_Font::TextWidth(const String& text) {
  float width = 0;
  for (char16_t c : text) {
    if (const c_Glyph* glyph = GlyphOf(c)) width += static_cast<float>(glyph->advance);
  }
  return width;
}

c_Glyph* c_Font::GlyphOf(int code) {
  if (code >= 0 && code < 256) {
    if (latinFrom_ != glyphs.size()) {
      std::fill(latin_, latin_ + 256, nullptr);
      // Starting at 0 steps over negative ids, which would index before latin_.
      for (auto it = glyphs.lower_bound(0); it != glyphs.end() && it->first < 256; ++it) {
        latin_[it->first] = it->second;
      }
      latinFrom_ = glyphs.size();
    }
    return latin_[code];
  }
  const auto found = glyphs.find(code);
  return found == glyphs.end() ? nullptr : found->second;
}

bool c_Font::AddGlyph(c_Glyph* glyph) {
  if (glyphs.emplace(glyph->id, glyph).second) return true;
  delete glyph;
  return false;
}
