/*
 * Checks the song model's start values, its column order, the key-to-note table and the cell
 * accessors. The song lives in globals, so a test that depends on their contents first resets them
 * with InitSongGlobals or BuildBlankSong. The remaining tests work on local strings.
 */
#include "song/song.h"

#include <gtest/gtest.h>

namespace {

TEST(SongModel, StartValuesAndBlankSong) {
  InitSongGlobals();
  EXPECT_TRUE(noteTrack[1].empty());
  EXPECT_EQ(songLengthRows, 32);
  EXPECT_EQ(ticksPerRow, 4);
  EXPECT_EQ(transportState, kStandby);
  EXPECT_EQ(voiceEnable[4], 1.0f);
  BuildBlankSong();
  for (int column = 0; column < kColumns; ++column) {
    ASSERT_EQ(ColumnString(column).size(), 8192u) << column;
    EXPECT_EQ(ColumnString(column), String(8192, column < 4 ? u'.' : u'0')) << column;
  }
  // Column order: notes, volumes, instruments, octaves, voices 1..4 in each.
  EXPECT_EQ(&ColumnString(0), &noteTrack[1]);
  // Columns run in groups of four and voices count from 1, so 7 = 4 * 1 + 3 is the second group's
  // fourth voice.
  EXPECT_EQ(&ColumnString(7), &volumeTrack[4]);
  EXPECT_EQ(&ColumnString(9), &instrumentTrack[2]);
  EXPECT_EQ(&ColumnString(15), &octaveTrack[4]);
}

TEST(SongModel, NoteCodesOfEveryCharacterClass) {
  const String lower = u"ysxdcvgbhnjm", upper = u"q2w3er5t6z7u", top = u"i9o0p";
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(NoteCodeOfKey(lower[k]), k);
    EXPECT_EQ(NoteCodeOfKey(upper[k]), 12 + k);
  }
  for (int k = 0; k < 5; ++k) EXPECT_EQ(NoteCodeOfKey(top[k]), 24 + k);
  struct {
    // An unmapped key gives 0, the same code as the lowest note key 'y', so 0 alone does not show
    // that a key is known.
    char16_t key;
    int code;
  } markers[] = {{u'.', 255}, {u'<', 128}, {u'+', 127}, {u'#', 129},
                 {u'-', 130}, {u'a', 0},   {u'Y', 0}};
  for (auto m : markers) EXPECT_EQ(NoteCodeOfKey(m.key), m.code) << char(m.key);
}

TEST(SongModel, CellReadersAndOutOfRangeIndices) {
  String cells = u"c9Aaf.G-";
  EXPECT_EQ(NoteCodeAt(cells, 0), 4);
  EXPECT_EQ(NoteCodeAt(cells, 7), 130);
  EXPECT_EQ(NoteCodeAt(cells, 8), 0);  // past the end: note C
  EXPECT_EQ(NoteCodeAt(cells, -1), 0);
  struct {
    // Hex digits are accepted in either case, while the decimal reader turns letters into 0.
    int index, hex, digit;
  } rows[] = {{1, 9, 9}, {2, 10, 0}, {3, 10, 0}, {4, 15, 0},
              {5, 0, 0}, {6, 0, 0},  {8, 0, 0},  {-3, 0, 0}};
  for (auto r : rows) {
    EXPECT_EQ(HexDigitAt(cells, r.index), r.hex) << r.index;
    EXPECT_EQ(DigitAt(cells, r.index), r.digit) << r.index;
  }
}

TEST(SongModel, SetCellReplacesOneCharacterOnly) {
  BuildBlankSong();
  // 255 * 32 + 31 = 8191, the highest valid index.
  SetCell(noteTrack[2], 8191, u'y');  // last row of pattern 255
  EXPECT_EQ(noteTrack[2].size(), 8192u);
  EXPECT_EQ(noteTrack[2][8191], u'y');
  EXPECT_EQ(noteTrack[2][8190], u'.');
  String shortColumn = u"000";
  // Index 3 equals the size, so this shows that a write just past the end does not lengthen the
  // column.
  SetCell(shortColumn, 3, u'8');
  SetCell(shortColumn, -1, u'8');
  EXPECT_EQ(shortColumn, u"000");
}

}  // namespace
