// Operations on rectangles of pattern cells: copy, cut (empty), paste and
// mix-paste, transpose, inserting and deleting a line in some voices, volume
// interpolation, and cloning a pattern into a free one. A cell is the four
// characters of one voice on one row (note, volume, instrument, octave).
//
// They work on the song model's columns and only write characters in place,
// so no column changes length; rows outside 0..31 of the pattern and voices
// outside 1..4 are clipped. They neither check the transport state nor move
// the cursor: the block keys (ui/block_keys.h) do. Main thread only.
#pragma once

#include <array>
#include <vector>

#include "runtime/text.h"

// Rows first..last (0..31) of voices first..last (1..4) of the pattern whose
// row 0 is cell index patternStart. Corners may be given in any order.
struct CellBlock {
  int patternStart = 0;
  int firstRow = 0, lastRow = 0;
  int firstVoice = 1, lastVoice = 1;
};

// Copied cells: voices[i][kind] holds the rows of voice i of the block for
// each kind of column (0 note, 1 volume, 2 instrument, 3 octave).
struct BlockClip {
  int rows = 0;
  std::vector<std::array<String, 4>> voices;
  bool Empty() const { return rows == 0 || voices.empty(); }
};

// The corners put in order and clipped to the pattern.
CellBlock Normalized(CellBlock block);

BlockClip CopyBlock(const CellBlock& block);
// Every cell of the block becomes empty: note ".", volume, instrument and octave "0".
void ClearBlock(const CellBlock& block);
// The clip with its top left at row, voice of the pattern; what lies past row
// 31 or voice 4 is left out. A mix-paste writes only cells whose note is ".".
void PasteBlock(const BlockClip& clip, int patternStart, int row, int voice, bool mix);

// Notes go up (or down) by semitones; markers and unknown characters stay.
// A note whose result would lie outside what can be entered (octave digit
// 0..3 with the keys up to "p": C-0 .. E-5 as notes 0..64) stays as it is.
// Returns false when any note stayed for that reason.
bool TransposeBlock(const CellBlock& block, int semitones);
// One cell's note key and octave digit moved by semitones; false (both
// unchanged) for a marker, an unknown character or a result out of range.
bool TransposeNote(char16_t& note, char16_t& octave, int semitones);

// An empty line at row in voices first..last; the pattern's last row drops off.
void InsertLine(int patternStart, int row, int firstVoice, int lastVoice);
// Row is removed in those voices; the rows below move up and row 31 is empty.
void DeleteLine(int patternStart, int row, int firstVoice, int lastVoice);

// In each voice of the block the volume digits go in even steps (rounded)
// from the first row's digit to the last row's. Blocks of one row change nothing.
void InterpolateVolumes(const CellBlock& block);

// The lowest-numbered pattern that is empty and that no order entry names;
// -1 when there is none.
int FreePattern();
// Copies the pattern at the position into FreePattern() and makes the
// position play it; returns its number, or -1 (nothing changed).
int ClonePattern(int position);
