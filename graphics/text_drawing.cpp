// The current and default fonts and drawing text with the current font.
#include "graphics/font.h"
#include "graphics/graphics_context.h"
#include "graphics/gxtk_graphics.h"
#include "graphics/image.h"

namespace {

// One line from the pen position; glyphs whose page has no image (or all
// glyphs, with no renderer) are not drawn but still move the pen, as
// TextWidth counts them. Returns where the pen ends.
int DrawGlyphLine(c_Font* font, const char16_t* text, size_t count, int penX, int penY) {
  for (const char16_t* end = text + count; text != end; ++text) {
    const c_Glyph* glyph = font->GlyphOf(*text);
    if (!glyph) continue;
    const int page = glyph->page;
    c_Image* image =
        page >= 0 && static_cast<size_t>(page) < font->pages.size() ? font->pages[page] : nullptr;
    if (image && !image->frames.empty() && activeRenderer) {
      SyncMatrix();
      const c_Frame* frame = image->frames[0];
      activeRenderer->BlitSurfaceRegion(
          image->surface, static_cast<float>(penX + glyph->xOffset) - image->handleX,
          static_cast<float>(penY + glyph->yOffset) - image->handleY, glyph->x + frame->x,
          glyph->y + frame->y, glyph->width, glyph->height);
    }
    penX += glyph->advance;
  }
  return penX;
}

}  // namespace

void SetFont(c_Font* font) {
  c_GraphicsContext& context = CurrentGraphicsContext();
  if (!font) {
    if (!context.defaultFont) context.defaultFont = LoadFont(u"pith_font.png", true);
    font = context.defaultFont;
  }
  context.font = font;
}

c_Font* GetFont() { return CurrentGraphicsContext().font; }

void DrawText(const String& text, int x, int y, float xalign, float yalign) {
  c_Font* font = CurrentGraphicsContext().font;
  if (!font || !activeRenderer) return;
  // Left-aligned text (nearly all of it) needs no measuring.
  const float shift = xalign == 0 ? 0.0f : xalign * font->TextWidth(text);
  const int penX = static_cast<int>(static_cast<float>(x) - shift);
  const int penY = static_cast<int>(static_cast<float>(y) - yalign * font->lineHeight);
  DrawGlyphLine(font, text.data(), text.size(), penX, penY);
}

int DrawTextRun(const char16_t* text, size_t count, int x, int y) {
  c_Font* font = CurrentGraphicsContext().font;
  return font ? DrawGlyphLine(font, text, count, x, y) : x;
}

void DrawText(const std::vector<String>& lines, int x, int y, float xalign, float yalign) {
  c_Font* font = CurrentGraphicsContext().font;
  if (!font || !activeRenderer) return;
  int penY = static_cast<int>(static_cast<float>(y) -
                              yalign * font->lineHeight * static_cast<float>(lines.size()));
  for (const String& line : lines) {
    const int penX = static_cast<int>(static_cast<float>(x) - xalign * font->TextWidth(line));
    DrawGlyphLine(font, line.data(), line.size(), penX, penY);
    penY = static_cast<int>(static_cast<float>(penY) + font->lineHeight);
  }
}
