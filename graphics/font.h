// Bitmap fonts: glyphs cut from one or more images, measured and drawn with
// the current colour. One code unit of a String is one character code.
#pragma once

#include <vector>

#include "shell/runtime/object.h"
#include "shell/runtime/text.h"

class c_Image;

class c_Glyph : public Object {
 public:
  // (fields are the implementation's)
};

class c_Font : public Object {
 public:
  float TextWidth(const String& text);
  c_Glyph* GlyphOf(int code);
  // (fields are the implementation's)
};

c_Font* LoadFont(const String& path, bool padded);
c_Font* LoadFont(const String& path, int firstChar, int count, bool padded);
c_Font* LoadFont(const String& path, int cellWidth, int cellHeight, int glyphX, int glyphY,
                 int glyphWidth, int glyphHeight, int firstChar, int count);
c_Font* LoadFont(const String& path);
// null selects the default font ("pith_font.png", loaded on first use).
void SetFont(c_Font* font);
c_Font* GetFont();

void DrawText(const String& text, int x, int y, float xalign = 0, float yalign = 0);
void DrawText(const std::vector<String>& lines, int x, int y, float xalign, float yalign);
