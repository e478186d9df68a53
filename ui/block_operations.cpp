/*
 * Edits rectangles of pattern cells by reading and writing single characters of the song's column
 * strings. The four characters of a cell lie in four different columns, so small helpers turn a
 * voice and a cell index into one access per kind, and the operations build on them. Blocks are
 * put in order and clamped first, while a paste tests each target cell instead; both keep the work
 * inside the pattern that begins at patternStart. Cloning finds a free pattern, copies its cells
 * over and redirects the order entry last.
 */
#include "ui/block_operations.h"

#include <algorithm>
#include <cmath>

#include "song/song.h"

namespace {

constexpr int kKinds = 4;                              // note, volume, instrument, octave
// 36 semitones for octave digit 3 plus the last key index, 28, give 64, the highest pitch
// TransposeNote accepts.
constexpr int kHighestNote = 3 * 12 + kPianoKeys - 1;  // "p" at octave 3: E-5

// Columns are grouped by kind and voices count from 1: kind 3 of voice 2 is column 3 * 4 + 2 - 1 =
// 13.
String& Column(int kind, int voice) { return ColumnString(kind * kVoices + voice - 1); }

// An index outside the column reads as the kind's empty character, so a column that is too short
// behaves as if padded with empty cells.
char16_t Cell(int kind, int voice, int index) {
  const String& column = Column(kind, voice);
  return index >= 0 && index < static_cast<int>(column.size()) ? column[index]
                                                               : ColumnFill(kind * kVoices);
}

void EmptyCell(int voice, int index) {
  for (int kind = 0; kind < kKinds; ++kind)
    SetCell(Column(kind, voice), index, ColumnFill(kind * kVoices));
}

void CopyCell(int voice, int from, int to) {
  for (int kind = 0; kind < kKinds; ++kind)
    SetCell(Column(kind, voice), to, Cell(kind, voice, from));
}

int KeyIndex(char16_t note) {
  for (int j = 0; j < kPianoKeys; ++j)
    if (kNoteKeys[j] == note) return j;
  return -1;
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 0;
}

bool PatternEmpty(int pattern) {
  const int start = pattern * kPatternRows;
  for (int c = 0; c < kColumns; ++c) {
    const String& column = ColumnString(c);
    for (int k = start; k < start + kPatternRows && k < static_cast<int>(column.size()); ++k)
      if (column[k] != ColumnFill(c)) return false;
  }
  return true;
}

}  // namespace

// Corners are ordered before they are clamped. A block wholly outside lands on the nearest edge
// instead of vanishing (rows 40..50 become 31..31), so InsertLine and DeleteLine have to reject a
// bad row before they call this.
CellBlock Normalized(CellBlock block) {
  auto clamp = [](int value, int min, int max) { return std::clamp(value, min, max); };
  if (block.firstRow > block.lastRow) std::swap(block.firstRow, block.lastRow);
  if (block.firstVoice > block.lastVoice) std::swap(block.firstVoice, block.lastVoice);
  block.firstRow = clamp(block.firstRow, 0, kPatternRows - 1);
  block.lastRow = clamp(block.lastRow, 0, kPatternRows - 1);
  block.firstVoice = clamp(block.firstVoice, 1, kVoices);
  block.lastVoice = clamp(block.lastVoice, 1, kVoices);
  return block;
}

BlockClip CopyBlock(const CellBlock& given) {
  const CellBlock block = Normalized(given);
  BlockClip clip;
  clip.rows = block.lastRow - block.firstRow + 1;
  for (int v = block.firstVoice; v <= block.lastVoice; ++v) {
    std::array<String, 4> cells;
    for (int kind = 0; kind < kKinds; ++kind)
      for (int r = block.firstRow; r <= block.lastRow; ++r)
        cells[kind].push_back(Cell(kind, v, block.patternStart + r));
    clip.voices.push_back(cells);
  }
  return clip;
}

void ClearBlock(const CellBlock& given) {
  const CellBlock block = Normalized(given);
  for (int v = block.firstVoice; v <= block.lastVoice; ++v)
    for (int r = block.firstRow; r <= block.lastRow; ++r) EmptyCell(v, block.patternStart + r);
}

void PasteBlock(const BlockClip& clip, int patternStart, int row, int voice, bool mix) {
  for (int i = 0; i < static_cast<int>(clip.voices.size()); ++i) {
    const int v = voice + i;
    if (v < 1 || v > kVoices) continue;
    for (int r = 0; r < clip.rows; ++r) {
      const int target = row + r;
      if (target < 0 || target >= kPatternRows) continue;
      const int index = patternStart + target;
      // The note is tested before any column of this cell is written, so a mix-paste takes a cell
      // whole or leaves it whole.
      if (mix && Cell(0, v, index) != u'.') continue;
      for (int kind = 0; kind < kKinds; ++kind)
        if (r < static_cast<int>(clip.voices[i][kind].size()))
          SetCell(Column(kind, v), index, clip.voices[i][kind][r]);
    }
  }
}

// Works on one pitch number, digit * 12 + key index. "m" (key 11) at octave 2 plus 1 is 36, which
// becomes digit 3 and key 0, "y"; a result of 48 keeps digit 3 and takes key 12, "q". Both
// references are written only after every check has passed.
bool TransposeNote(char16_t& note, char16_t& octave, int semitones) {
  const int key = KeyIndex(note);
  if (key < 0 || octave < u'0' || octave > u'3') return false;
  const int pitch = (octave - u'0') * 12 + key + semitones;
  if (pitch < 0 || pitch > kHighestNote) return false;
  // The lower piano row where the octave digit allows, the upper keys above it.
  const int digit = std::min(pitch / 12, 3);
  note = kNoteKeys[pitch - 12 * digit];
  octave = static_cast<char16_t>(u'0' + digit);
  return true;
}

bool TransposeBlock(const CellBlock& given, int semitones) {
  const CellBlock block = Normalized(given);
  bool allMoved = true;
  for (int v = block.firstVoice; v <= block.lastVoice; ++v) {
    for (int r = block.firstRow; r <= block.lastRow; ++r) {
      const int index = block.patternStart + r;
      char16_t note = Cell(0, v, index), octave = Cell(3, v, index);
      // Skipped here so that a marker does not count as a note that failed to move; TransposeNote
      // returns false for both.
      if (KeyIndex(note) < 0) continue;  // markers and unknown characters
      if (!TransposeNote(note, octave, semitones)) {
        allMoved = false;
        continue;
      }
      SetCell(Column(0, v), index, note);
      SetCell(Column(3, v), index, octave);
    }
  }
  return allMoved;
}

void InsertLine(int patternStart, int row, int firstVoice, int lastVoice) {
  if (row < 0 || row >= kPatternRows) return;
  const CellBlock voices = Normalized({patternStart, row, row, firstVoice, lastVoice});
  for (int v = voices.firstVoice; v <= voices.lastVoice; ++v) {
    // Runs from the bottom up, so each row is copied before it is overwritten; going down would
    // smear the first row over all the others.
    for (int r = kPatternRows - 1; r > row; --r)
      CopyCell(v, patternStart + r - 1, patternStart + r);
    EmptyCell(v, patternStart + row);
  }
}

void DeleteLine(int patternStart, int row, int firstVoice, int lastVoice) {
  if (row < 0 || row >= kPatternRows) return;
  const CellBlock voices = Normalized({patternStart, row, row, firstVoice, lastVoice});
  for (int v = voices.firstVoice; v <= voices.lastVoice; ++v) {
    // Runs downwards for the opposite reason to InsertLine: the source is the row below and must
    // still be unchanged when it is read.
    for (int r = row; r < kPatternRows - 1; ++r)
      CopyCell(v, patternStart + r + 1, patternStart + r);
    EmptyCell(v, patternStart + kPatternRows - 1);
  }
}

void InterpolateVolumes(const CellBlock& given) {
  const CellBlock block = Normalized(given);
  const int span = block.lastRow - block.firstRow;
  if (span == 0) return;
  for (int v = block.firstVoice; v <= block.lastVoice; ++v) {
    const int from = HexValue(Cell(1, v, block.patternStart + block.firstRow));
    const int to = HexValue(Cell(1, v, block.patternStart + block.lastRow));
    for (int r = block.firstRow + 1; r < block.lastRow; ++r) {
      // Each row is computed from the first digit, so rounding errors do not add up. From 0 to 15
      // over a span of 4 the steps are 3.75, 7.5 and 11.25, giving 4, 8 and b. The value stays
      // between the two end digits, hence within the 16 characters indexed below.
      const double step = static_cast<double>(to - from) * (r - block.firstRow) / span;
      const int value = from + static_cast<int>(std::lround(step));
      SetCell(Column(1, v), block.patternStart + r, u"0123456789abcdef"[value]);
    }
  }
}

int FreePattern() {
  for (int p = 0; p < kPatterns; ++p) {
    // The whole order list is searched, including entries beyond the song's current length, so a
    // pattern named there is not taken.
    if (std::find(orderList, orderList + kOrderLength, p) != orderList + kOrderLength) continue;
    if (PatternEmpty(p)) return p;
  }
  return -1;
}

int ClonePattern(int position) {
  if (position < 0 || position >= kOrderLength) return -1;
  const int target = FreePattern();
  if (target < 0) return -1;
  const int from = PatternOffsetAt(position), to = target * kPatternRows;
  for (int v = 1; v <= kVoices; ++v)
    for (int r = 0; r < kPatternRows; ++r) CopyCell(v, from + r, to + r);
  orderList[position] = target;
  return target;
}
