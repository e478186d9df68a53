/*
 * Parses the text line by line, with a header opening a new glyph and the rows after it filling
 * that glyph in place. The first bad line stops the parse, and out then still holds the glyphs
 * read so far.
 */
#include "tools/glyph_sheet.h"

#include <sstream>

namespace {

bool Ignorable(const std::string& line) { return line.empty() || line.compare(0, 2, "//") == 0; }

std::string At(int lineNumber, const std::string& what) {
  return "line " + std::to_string(lineNumber) + ": " + what;
}

}  // namespace

bool ParseGlyphSheet(const std::string& text, int cellWidth, int cellHeight, int firstCode,
                     int count, GlyphSheet& out, std::string& error) {
  out = GlyphSheet{cellWidth, cellHeight, firstCode, {}};
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  std::vector<bool>* glyph = nullptr;
  int rowsRead = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    // Files with CRLF line ends leave a '\r' here, which would make each row one character too
    // long.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Ignorable(line)) continue;
    if (line.compare(0, 6, "glyph ") == 0) {
      if (glyph && rowsRead != cellHeight) {
        error = At(lineNumber, "previous glyph has " + std::to_string(rowsRead) + " rows");
        return false;
      }
      int expected = firstCode + static_cast<int>(out.ink.size());
      int code = -1;
      std::istringstream header(line.substr(6));
      header >> code;
      // Gaps, repeats and unreadable numbers all fail here: with firstCode 32 and two glyphs read,
      // only 34 is accepted.
      if (code != expected) {
        error = At(lineNumber, "expected glyph " + std::to_string(expected));
        return false;
      }
      if (static_cast<int>(out.ink.size()) == count) {
        error = At(lineNumber, "more than " + std::to_string(count) + " glyphs");
        return false;
      }
      out.ink.emplace_back(static_cast<size_t>(cellWidth) * cellHeight, false);
      // Growing out.ink may move its elements, so the pointer is taken anew after each addition.
      glyph = &out.ink.back();
      rowsRead = 0;
      continue;
    }
    if (!glyph) {
      error = At(lineNumber, "pixel row before the first glyph header");
      return false;
    }
    if (rowsRead == cellHeight) {
      error = At(lineNumber, "glyph has more than " + std::to_string(cellHeight) + " rows");
      return false;
    }
    if (static_cast<int>(line.size()) != cellWidth ||
        line.find_first_not_of("#.") != std::string::npos) {
      error = At(lineNumber, "a row must be " + std::to_string(cellWidth) + " of '#' or '.'");
      return false;
    }
    for (int c = 0; c < cellWidth; ++c) (*glyph)[rowsRead * cellWidth + c] = line[c] == '#';
    ++rowsRead;
  }
  // The row check at a header covers only the glyph before it; the last glyph has no header after
  // it and is checked here, along with the total.
  if (static_cast<int>(out.ink.size()) != count || rowsRead != cellHeight) {
    error = "expected " + std::to_string(count) + " complete glyphs, found " +
            std::to_string(out.ink.size());
    return false;
  }
  return true;
}
