// Block operations on the song model's columns: copy, cut, paste and
// mix-paste with clipping, transposes at the range's ends, line insert and
// delete, volume interpolation and pattern cloning.
#include "ui/block_operations.h"

#include <gtest/gtest.h>

#include <string>

#include "song/song.h"

namespace {

class BlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSongGlobals();
    BuildBlankSong();
  }
  // Voice v, row r of pattern 0 as "note volume instrument octave".
  static std::string Cell(int v, int r, int pattern = 0) {
    const int k = pattern * kPatternRows + r;
    std::string s;
    for (const String* track :
         {&noteTrack[v], &volumeTrack[v], &instrumentTrack[v], &octaveTrack[v]})
      s += static_cast<char>((*track)[k]);
    return s;
  }
  static void Put(int v, int r, const char* cell, int pattern = 0) {
    const int k = pattern * kPatternRows + r;
    SetCell(noteTrack[v], k, cell[0]);
    SetCell(volumeTrack[v], k, cell[1]);
    SetCell(instrumentTrack[v], k, cell[2]);
    SetCell(octaveTrack[v], k, cell[3]);
  }
  static void ExpectColumnsWhole() {
    for (int c = 0; c < kColumns; ++c) EXPECT_EQ(ColumnString(c).size(), 8192u) << c;
  }
};

TEST_F(BlockTest, CopyCutAndPasteClipAtLine1FAndVoice4) {
  Put(1, 0, "q812");
  Put(1, 1, "w912");
  Put(2, 0, "e712");
  Put(2, 1, "<612");
  const CellBlock block{0, 1, 0, 2, 1};  // corners in any order
  const BlockClip clip = CopyBlock(block);
  EXPECT_EQ(clip.rows, 2);
  ASSERT_EQ(clip.voices.size(), 2u);

  ClearBlock(block);  // cut
  for (int v : {1, 2})
    for (int r : {0, 1}) EXPECT_EQ(Cell(v, r), ".000");

  PasteBlock(clip, 0, 4, 2, false);
  EXPECT_EQ(Cell(2, 4), "q812");
  EXPECT_EQ(Cell(3, 5), "<612");

  // At line 1F and voice 4 only the top left cell fits.
  PasteBlock(clip, 0, 31, 4, false);
  EXPECT_EQ(Cell(4, 31), "q812");
  EXPECT_EQ(Cell(1, 0, 1), ".000");  // nothing ran into the next pattern
  EXPECT_EQ(Cell(1, 31), ".000");
  ExpectColumnsWhole();

  // Pasted into another pattern at its own rows.
  PasteBlock(clip, 3 * kPatternRows, 0, 1, false);
  EXPECT_EQ(Cell(1, 1, 3), "w912");
}

TEST_F(BlockTest, MixPasteWritesOnlyIntoEmptyNotes) {
  Put(1, 0, "q812");
  Put(1, 1, "w912");
  const BlockClip clip = CopyBlock({0, 0, 1, 1, 1});
  Put(2, 0, "-000");  // a marker is no empty note
  Put(2, 1, ".500");  // an empty note with a volume is overwritten
  PasteBlock(clip, 0, 0, 2, true);
  EXPECT_EQ(Cell(2, 0), "-000");
  EXPECT_EQ(Cell(2, 1), "w912");
}

TEST_F(BlockTest, PasteOfAnEmptyClipChangesNothing) {
  Put(1, 0, "q812");
  PasteBlock(BlockClip(), 0, 0, 1, false);
  EXPECT_EQ(Cell(1, 0), "q812");
}

TEST_F(BlockTest, TransposeTable) {
  const struct {
    const char* before;
    int semitones;
    const char* after;
    bool moved;
  } cases[] = {
      {"y002", 1, "s002", true},    // C-2 -> C#2
      {"m002", 1, "y003", true},    // B-2 -> C-3: octave digit follows
      {"y002", -1, "m001", true},   // C-2 -> B-1
      {"y002", 12, "y003", true},   // octave up
      {"y002", -12, "y001", true},  // octave down
      {"y000", -1, "y000", false},  // C-0 is the lowest note
      {"s000", -12, "s000", false},
      {"m003", 1, "q003", true},   // above B-3 the upper keys of
                                   // octave 3
      {"o003", 1, "0003", true},   // D-5 -> D#5
      {"p003", 1, "p003", false},  // E-5 is the highest
      {"q003", 12, "i003", true},  // C-4 up an octave: key "i" of octave 3
      {"u002", 1, "q003", true},   // B-3 written with the upper key "u" -> C-4
      {".000", 1, ".000", true},   // markers stay and are no failure
      {"<000", 12, "<000", true},
      {"+000", -1, "+000", true},
      {"#000", 1, "#000", true},
      {"-000", 1, "-000", true},
      {"a002", 1, "a002", true},   // unknown characters stay
      {"y007", 1, "y007", false},  // an octave digit no entry writes
  };
  for (const auto& c : cases) {
    SetUp();
    Put(3, 7, c.before);
    EXPECT_EQ(TransposeBlock({0, 7, 7, 3, 3}, c.semitones), c.moved)
        << c.before << " " << c.semitones;
    EXPECT_EQ(Cell(3, 7), c.after) << c.before << " " << c.semitones;
  }
}

TEST_F(BlockTest, TransposeOfASelectionMovesWhatFitsAndKeepsTheRest) {
  Put(1, 0, "p003");  // cannot go up
  Put(1, 1, "y002");
  Put(2, 0, "-000");
  Put(2, 1, "x012");
  Put(3, 1, "y002");  // outside the block
  EXPECT_FALSE(TransposeBlock({0, 0, 1, 1, 2}, 1));
  EXPECT_EQ(Cell(1, 0), "p003");
  EXPECT_EQ(Cell(1, 1), "s002");
  EXPECT_EQ(Cell(2, 0), "-000");
  EXPECT_EQ(Cell(2, 1), "d012");  // the volume and instrument stay
  EXPECT_EQ(Cell(3, 1), "y002");
}

TEST_F(BlockTest, InsertAndDeleteLineInOneVoiceAndInSeveral) {
  for (int r = 0; r < kPatternRows; ++r) {
    const char note = static_cast<char>(kNoteKeys[r % kPianoKeys]);
    const char cell[] = {note, '8', '1', '2', 0};
    for (int v = 1; v <= kVoices; ++v) Put(v, r, cell);
  }
  Put(1, 0, "y812", 1);  // the next pattern is never touched
  const std::string last = Cell(2, 31), second = Cell(2, 1);

  InsertLine(0, 1, 2, 3);
  for (int v : {2, 3}) {
    EXPECT_EQ(Cell(v, 1), ".000");
    EXPECT_EQ(Cell(v, 2), second);
    EXPECT_NE(Cell(v, 31), last);  // it dropped off
  }
  EXPECT_EQ(Cell(1, 1), second);  // other voices stay
  EXPECT_EQ(Cell(4, 31), last);
  EXPECT_EQ(Cell(1, 0, 1), "y812");

  DeleteLine(0, 1, 2, 3);
  for (int v : {2, 3}) {
    EXPECT_EQ(Cell(v, 1), second);
    EXPECT_EQ(Cell(v, 31), ".000");  // an empty line comes in
  }

  DeleteLine(0, 31, 1, 1);  // the last line of one voice
  EXPECT_EQ(Cell(1, 31), ".000");
  EXPECT_EQ(Cell(1, 30), Cell(4, 30));
  InsertLine(0, 31, 4, 4);
  EXPECT_EQ(Cell(4, 31), ".000");
  EXPECT_EQ(Cell(1, 0, 1), "y812");
  ExpectColumnsWhole();
}

TEST_F(BlockTest, InterpolationGoesInEvenStepsPerVoice) {
  Put(1, 0, "q212");
  Put(1, 4, "qa12");
  Put(2, 2, "qf12");  // overwritten: it lies inside
  Put(2, 4, "qF12");  // upper case reads as 15 too  // upper case reads as 15 too
  InterpolateVolumes({0, 0, 4, 1, 2});
  EXPECT_EQ(volumeTrack[1].substr(0, 5), u"2468a");
  EXPECT_EQ(volumeTrack[2].substr(0, 5), u"048bF");  // 0 .. 15 in steps of 3.75
  EXPECT_EQ(noteTrack[2].substr(0, 5), u"..q.q");    // only volumes change

  const String before = volumeTrack[3];
  InterpolateVolumes({0, 3, 3, 3, 3});  // one row: nothing
  EXPECT_EQ(volumeTrack[3], before);
}

TEST_F(BlockTest, CloneTakesTheLowestEmptyUnusedPattern) {
  orderList[0] = 0;
  orderList[1] = 1;
  for (int k = 2; k < kOrderLength; ++k) orderList[k] = 0;
  Put(1, 3, "q812", 0);
  Put(2, 0, "w812", 2);  // pattern 2 is not empty
  // Pattern 3 is empty and unused.
  songLengthRows = 2 * kPatternRows;
  EXPECT_EQ(FreePattern(), 3);
  EXPECT_EQ(ClonePattern(0), 3);
  EXPECT_EQ(orderList[0], 3);
  EXPECT_EQ(Cell(1, 3, 3), "q812");
  EXPECT_EQ(Cell(1, 3, 0), "q812");  // the original stays
  EXPECT_EQ(FreePattern(), 4);       // 3 is named now
}

TEST_F(BlockTest, CloneSaysNoWhenNoPatternIsFree) {
  for (int k = 0; k < kOrderLength; ++k) orderList[k] = k;  // every pattern named
  EXPECT_EQ(FreePattern(), -1);
  EXPECT_EQ(ClonePattern(0), -1);
  EXPECT_EQ(orderList[0], 0);

  for (int k = 0; k < kOrderLength; ++k) orderList[k] = 0;
  for (int p = 1; p < kPatterns; ++p) Put(4, 0, "<000", p);  // every other one used
  EXPECT_EQ(ClonePattern(0), -1);
}

}  // namespace
