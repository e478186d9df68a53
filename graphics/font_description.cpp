/*
 * Turns description text into page names and glyph records in one pass over its lines. Each line
 * is trimmed, recognised by its first letters and split at single spaces, and the pieces are
 * matched by their "key=" prefix in whatever order they come. Unknown lines and keys are ignored
 * and a missing number reads as 0, so there is no error result. The page slots depend on line
 * order, since a "file=" piece counts only against the "pages=" value read before it.
 */
#include "graphics/font_description.h"

#include <algorithm>
#include <climits>

namespace {

// A text shorter than the prefix compares unequal, so it needs no length check.
bool StartsWith(const String& text, const char16_t* prefix) {
  return text.compare(0, std::char_traits<char16_t>::length(prefix), prefix) == 0;
}

// Trims code units <= 32 from both ends.
String Trim(const String& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] <= 32) ++begin;
  while (end > begin && text[end - 1] <= 32) --end;
  return text.substr(begin, end - begin);
}

// Gives at least one piece, even for empty text; neighbouring separators give empty pieces, which
// match no key later.
std::vector<String> Split(const String& text, const String& separator) {
  std::vector<String> pieces;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == String::npos) break;
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// The trimmed text between the first "=" and the next one (or the end).
String RawValue(const String& piece) {
  const size_t equals = piece.find(u'=');
  if (equals == String::npos) return String();
  const size_t next = piece.find(u'=', equals + 1);
  const size_t end = next == String::npos ? piece.size() : next;
  return Trim(piece.substr(equals + 1, end - equals - 1));
}

// A quoted name loses its first and last characters.
String FileName(const String& piece) {
  String name = RawValue(piece);
  if (!name.empty() && name[0] == u'"') {
    // The last character goes without a look at what it is: "a with no closing quote becomes
    // empty, as does a lone quote.
    name = name.size() >= 2 ? name.substr(1, name.size() - 2) : String();
  }
  return Trim(name);
}

void ReadGlyphPiece(const String& piece, FontGlyphRecord& glyph) {
  struct Key {
    const char16_t* name;
    int FontGlyphRecord::*field;
  };
  static const Key keys[] = {
      {u"id=", &FontGlyphRecord::id},
      {u"x=", &FontGlyphRecord::x},
      {u"y=", &FontGlyphRecord::y},
      {u"width=", &FontGlyphRecord::width},
      {u"height=", &FontGlyphRecord::height},
      {u"xoffset=", &FontGlyphRecord::xOffset},
      {u"yoffset=", &FontGlyphRecord::yOffset},
      {u"xadvance=", &FontGlyphRecord::advance},
      {u"page=", &FontGlyphRecord::page},
  };
  // The names include the "=", so "x=" cannot catch "xoffset=" and the order of the table does not
  // matter.
  for (const Key& key : keys) {
    if (StartsWith(piece, key.name)) {
      glyph.*key.field = FontDescriptionValue(piece);
      return;
    }
  }
}

}  // namespace

int FontDescriptionValue(const String& piece) {
  const String value = RawValue(piece).substr(0, 63);
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == u'+' || value[i] == u'-')) negative = value[i++] == u'-';
  long long magnitude = 0;
  for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
    // Clamping at each digit keeps the product far from overflow. The limit is one above INT_MAX
    // so that -2147483648 can still be reached.
    magnitude = std::min(magnitude * 10 + (value[i] - u'0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (negative) return static_cast<int>(-magnitude);
  return static_cast<int>(std::min(magnitude, static_cast<long long>(INT_MAX)));
}

FontDescription ParseFontDescription(const String& text) {
  FontDescription result;
  std::vector<String> lines = Split(text, u"\r\n");
  if (lines.size() < 2) lines = Split(text, u"\n");

  int slots = 0;      // page slots made by the last "pages="
  int filesSeen = 0;  // "file=" pieces so far, over the whole text
  for (const String& raw : lines) {
    const String line = Trim(raw);
    if (line.empty() || StartsWith(line, u"info") || StartsWith(line, u"padding")) continue;
    if (StartsWith(line, u"common")) {
      for (const String& piece : Split(line, u" ")) {
        if (StartsWith(piece, u"lineHeight=")) {
          result.lineHeight = static_cast<float>(FontDescriptionValue(piece));
        } else if (StartsWith(piece, u"pages=")) {
          result.pageCount = FontDescriptionValue(piece);
          slots = std::max(0, result.pageCount);
          result.pageFiles.clear();
        }
      }
    }
    if (StartsWith(line, u"page")) {
      for (const String& piece : Split(line, u" ")) {
        if (!StartsWith(piece, u"file=")) continue;
        // Counted even when there is no slot for it, so a later "pages=" does not restart the
        // numbering.
        const int slot = filesSeen++;
        if (slot >= slots) continue;
        // Grows only as files turn up: a page count of 2000000000 with one file makes one entry,
        // not two billion.
        if (result.pageFiles.size() <= static_cast<size_t>(slot)) result.pageFiles.resize(slot + 1);
        result.pageFiles[slot] = FileName(piece);
      }
    }
    // "chars" also starts with "char"; without the first test the count line would add a glyph of
    // zeros.
    if (!StartsWith(line, u"chars") && StartsWith(line, u"char")) {
      FontGlyphRecord glyph;
      for (const String& piece : Split(line, u" ")) ReadGlyphPiece(piece, glyph);
      result.glyphs.push_back(glyph);
    }
  }
  return result;
}

String FontDescriptionFolder(const String& path) {
  const size_t slash = path.rfind(u'/');
  return slash == String::npos ? String() : path.substr(0, slash + 1);
}

String FontDescriptionTextPath(const String& path) {
  String lower = path;
  // Only this copy is folded, and only A to Z; the returned path keeps its case.
  for (char16_t& c : lower) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  const size_t at = lower.find(u".txt");
  if (at != String::npos && at > 0) return path;
  return path + u".txt";
}
