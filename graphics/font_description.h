// The text of a font description file (one record per line: "common" with
// the line height and page count, "page" with a quoted image file name,
// "char" with a glyph's rectangle, offsets, advance and page) read into page
// names and glyph records. Pure: no files, no GL; the description loader of
// font_loading.cpp loads the pages and builds the font from the result.
#pragma once

#include <vector>

#include "runtime/text.h"

struct FontGlyphRecord {
  int page = 0, id = 0, x = 0, y = 0, width = 0, height = 0;
  int advance = 0, xOffset = 0, yOffset = 0;
};

struct FontDescription {
  int pageCount = 0;     // the last "pages=" value (0 when none)
  float lineHeight = 0;  // the last "lineHeight=" value (0 when none)
  // Image file name per page slot ("" for a slot no "file=" reached). Slot k
  // takes the k-th "file=" of the whole text when k < pageCount; later ones
  // have no slot. Never longer than pageCount or the number of "file=" pieces.
  std::vector<String> pageFiles;
  // Every "char" line in text order; a later record with an id already seen
  // is kept here but loses to the first one in the font.
  std::vector<FontGlyphRecord> glyphs;
};

FontDescription ParseFontDescription(const String& text);

// The folder part of a description path, up to and including its last "/"
// ("" without one); page file names are relative to it.
String FontDescriptionFolder(const String& path);
// The text file read for a description path: the path itself when its
// lower-cased form contains ".txt" at an index above 0, else path + ".txt".
String FontDescriptionTextPath(const String& path);
// The integer value of a "key=value" piece: the text between its first "="
// and the next "=" (or the end), trimmed, read as optional sign and decimal
// digits (at most 63 code units take part; too large values saturate).
int FontDescriptionValue(const String& piece);
