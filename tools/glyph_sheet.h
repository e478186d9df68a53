// Reads a font drawn as text: a list of glyphs for consecutive character
// codes, each a header line "glyph <code> <name>" followed by one text row
// per pixel row, '#' for ink and '.' for empty. Lines starting with "//" and
// blank lines are ignored. Used by the asset generator to build the font
// strips; every malformed line is reported with its line number.
#pragma once

#include <string>
#include <vector>

struct GlyphSheet {
  int cellWidth = 0;
  int cellHeight = 0;
  int firstCode = 0;
  // ink[g][row * cellWidth + col] for glyph g (code firstCode + g).
  std::vector<std::vector<bool>> ink;
};

// Parses `text` expecting `count` glyphs of cellWidth x cellHeight from
// firstCode on, in order. On failure returns false and sets `error`.
bool ParseGlyphSheet(const std::string& text, int cellWidth, int cellHeight, int firstCode,
                     int count, GlyphSheet& out, std::string& error);
