// Bitmap fonts: glyphs cut from one or more images, measured and drawn with
// the current colour. One code unit of a String is one character code; codes
// without a glyph are skipped without moving the pen. Fonts come from a glyph
// strip or grid in one image, or from a font description text file naming
// several page images. The application loads them in its Create hook and
// draws text in its Render hook; the game delegate selects the default font.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "runtime/object.h"
#include "runtime/text.h"

class c_Image;

class c_Glyph : public Object {
 public:
  int page = 0;
  int id = 0;                               // character code
  int x = 0, y = 0, width = 0, height = 0;  // in the page image, relative to its frame 0
  int advance = 0;
  int xOffset = 0, yOffset = 0;  // where the rectangle goes relative to the pen
};

class c_Font : public Object {
 public:
  float TextWidth(const String& text);
  c_Glyph* GlyphOf(int code);
  // Keeps the glyph under its id unless that id has one already (the first
  // wins); false, and the glyph is deleted, when it was not kept.
  bool AddGlyph(c_Glyph* glyph);

  std::vector<c_Image*> pages;  // a glyph's page indexes this; slots may be null
  int pageCount = 0;
  int firstChar = 0;  // -1 for description fonts
  float lineHeight = 0;
  std::map<int, c_Glyph*> glyphs;

 private:
  // Codes below 256 looked up without the map: a screen of text asks for a
  // few thousand glyphs per frame. Rebuilt when the map has grown.
  c_Glyph* latin_[256] = {};
  size_t latinFrom_ = 0;  // glyphs.size() when latin_ was filled
};

// Strip fonts: count cells across the image (96 from code 32 for the first
// form); padded cells have a one-pixel border around the glyph. Null when
// the image cannot be loaded or is narrower than count pixels.
c_Font* LoadFont(const String& path, bool padded);
c_Font* LoadFont(const String& path, int firstChar, int count, bool padded);
// Grid font; null when the image cannot be loaded or is narrower than one cell.
c_Font* LoadFont(const String& path, int cellWidth, int cellHeight, int glyphX, int glyphY,
                 int glyphWidth, int glyphHeight, int firstChar, int count);
// Description file font; never null (a missing file gives an empty font).
c_Font* LoadFont(const String& path);
// null selects the default font ("pith_font.png", loaded on first use).
void SetFont(c_Font* font);
c_Font* GetFont();

void DrawText(const String& text, int x, int y, float xalign = 0, float yalign = 0);
void DrawText(const std::vector<String>& lines, int x, int y, float xalign, float yalign);
// count characters of text, left-aligned with the pen at (x, y); returns
// where the pen ends. For lines drawn in pieces without copying them.
int DrawTextRun(const char16_t* text, size_t count, int x, int y);
