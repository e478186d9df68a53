#include "graphics/font.h"

float c_Font::TextWidth(const String& text) {
  float width = 0;
  for (char16_t c : text) {
    if (const c_Glyph* glyph = GlyphOf(c)) width += static_cast<float>(glyph->advance);
  }
  return width;
}

c_Glyph* c_Font::GlyphOf(int code) {
  const auto found = glyphs.find(code);
  return found == glyphs.end() ? nullptr : found->second;
}

bool c_Font::AddGlyph(c_Glyph* glyph) {
  if (glyphs.emplace(glyph->id, glyph).second) return true;
  delete glyph;
  return false;
}
