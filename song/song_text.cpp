#include "song/song_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "song/song.h"

namespace {

const String kMagic = u"VTR1";

// Reads of outside data: a unit past the end is 0, a block past the end is
// shortened or empty.
struct TextReader {
  const String& text;
  int64_t patterns;

  int Unit(int64_t at) const {
    return at >= 0 && static_cast<size_t>(at) < text.size() ? text[at] : 0;
  }
  String Block(int64_t at, int64_t count) const {
    if (at < 0 || static_cast<size_t>(at) >= text.size() || count <= 0) return String();
    return text.substr(static_cast<size_t>(at), static_cast<size_t>(count));
  }
};

// A whole column of the fill of `column`. Saves and autosaves scan and write
// every column, and loads fill every column: copying and comparing whole
// blocks against this costs less than doing it unit by unit.
const String& FillCells(int column) {
  static const String kNoteFill(kColumnLength, ColumnFill(0));
  static const String kDigitFill(kColumnLength, ColumnFill(kVoices));
  return ColumnFill(column) == kNoteFill[0] ? kNoteFill : kDigitFill;
}

// True when the cells from `first` up to the end of its pattern (or `end`)
// are all the fill of `column`.
bool PatternIsFill(const String& cells, size_t first, size_t end, int column) {
  const size_t count = std::min(end - first, static_cast<size_t>(kPatternRows));
  return std::memcmp(cells.data() + first, FillCells(column).data(), count * sizeof(char16_t)) == 0;
}

}  // namespace

int StoredPatternCount() {
  int highest = 0;
  for (int entry : orderList) highest = std::max(highest, entry);
  // Columns hold 256 patterns; an entry above 255 (possible only from a
  // loaded file) names cells that do not exist, so nothing more is stored.
  highest = std::min(highest, kPatterns - 1);
  for (int column = 0; column < kColumns; ++column) {
    const String& cells = ColumnString(column);
    const size_t end = std::min(cells.size(), static_cast<size_t>(kColumnLength));
    // The last pattern past `highest` with a cell that is not fill.
    for (int pattern = static_cast<int>((end + kPatternRows - 1) / kPatternRows) - 1;
         pattern > highest; --pattern) {
      if (!PatternIsFill(cells, static_cast<size_t>(pattern) * kPatternRows, end, column)) {
        highest = pattern;
        break;
      }
    }
  }
  return highest + 1;
}

String BuildSongText() {
  int patterns = StoredPatternCount();
  size_t block = static_cast<size_t>(patterns) * kPatternRows;
  String text = kMagic;
  text.reserve(1163 + 16 * block);
  text.push_back(static_cast<char16_t>(songLengthRows / kPatternRows));
  text.push_back(static_cast<char16_t>(ticksPerRow));
  text.push_back(static_cast<char16_t>(patterns));
  for (int column = 0; column < kColumns; ++column) {
    const String& cells = ColumnString(column);
    const size_t kept = std::min(block, cells.size());
    text.append(cells, 0, kept);
    text.append(FillCells(column), 0, block - kept);
  }
  for (int entry : orderList) text.push_back(static_cast<char16_t>(entry));
  for (int k = 0; k < kStoredInstrumentEntries; ++k)
    text.push_back(static_cast<char16_t>(instrumentTable[k]));
  for (int l = 1; l < kDescriptionCount; ++l) {
    String description = instrumentDescriptions[l].substr(
        0, std::min<size_t>(kDescriptionUnits, instrumentDescriptions[l].size()));
    description.resize(kDescriptionUnits, u' ');
    text += description;
  }
  return text;
}

bool HasSongMagic(const String& text) { return text.compare(0, kMagic.size(), kMagic) == 0; }

bool IsCompleteSongText(const String& text) {
  if (!HasSongMagic(text) || text.size() < 7) return false;
  return text.size() >= 1163 + 512 * static_cast<size_t>(text[6]);
}

bool LoadSongFromText(const String& text) {
  if (!HasSongMagic(text)) return false;
  TextReader in{text, 0};
  songLengthRows = in.Unit(4) * kPatternRows;
  ticksPerRow = in.Unit(5) != 0 ? in.Unit(5) : 5;
  in.patterns = in.Unit(6);
  const int64_t block = in.patterns * kPatternRows;
  for (int column = 0; column < kColumns; ++column) {
    String cells = in.Block(7 + column * block, block);
    if (in.patterns < kPatterns)
      cells.append(FillCells(column), 0,
                   static_cast<size_t>(kPatterns - in.patterns) * kPatternRows);
    if (cells.size() > static_cast<size_t>(kColumnLength)) cells.resize(kColumnLength);
    ColumnString(column) = std::move(cells);
  }
  const int64_t orderAt = 7 + 512 * in.patterns;
  for (int k = 0; k < kOrderLength; ++k) orderList[k] = in.Unit(orderAt + k);
  const int64_t instrumentsAt = 263 + 512 * in.patterns;
  for (int k = 0; k < kStoredInstrumentEntries; ++k)
    instrumentTable[k] = in.Unit(instrumentsAt + k);
  const int64_t descriptionsAt = 512 + 512 * in.patterns;
  for (int l = 1; l < kDescriptionCount; ++l)
    instrumentDescriptions[l] =
        in.Block(descriptionsAt + kDescriptionUnits * (l - 1), kDescriptionUnits);
  return true;
}

std::string SongTextProblem(const String& text) {
  if (text.empty()) return "the file is empty";
  if (text.compare(0, kMagic.size(), kMagic) != 0)
    return "not a song file (it does not start with VTR1)";
  const TextReader in{text, 0};
  const int patterns = in.Unit(6);
  if (patterns < 1 || patterns > kPatterns)
    return "damaged song file (" + std::to_string(patterns) + " patterns)";
  if (in.Unit(4) > kOrderLength)
    return "damaged song file (length of " + std::to_string(in.Unit(4)) + " positions)";
  const size_t expected = 1163 + 512 * static_cast<size_t>(patterns);
  if (text.size() < expected)
    return "damaged song file (cut off after " + std::to_string(text.size()) + " of " +
           std::to_string(expected) + " characters)";
  return std::string();
}
