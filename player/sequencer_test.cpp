/*
 * Checks when Player::Tick plays a row, how it moves through patterns and positions, and what a
 * restart sounds. Each test writes cells and order list entries into the song in memory, then
 * calls Update, which takes a fresh copy and runs one tick. Rows are recognised by their notes,
 * read back from baseNote or lastRowNote. Most tests use ticksPerRow 1, where the first Update
 * only counts and each later one plays a row.
 */
#include "player/sequencer.h"

#include "player/player_test_support.h"

namespace {

class SequencerTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    SetInstrument(1, 4, 0, 0, 0, 0, 255, 0, 0, 0);
    transportState = kPlaying;
    tickCounter = 0;
    currentRow = 0;
    songPosition = 0;
  }

  // One update of the playing transport: the tick, then the offset refresh
  // that the update hook does after it.
  void Update() {
    PlayerTick();
    patternOffset = orderList[songPosition] * kPatternRows;
  }

  // A note "q" with instrument 1, volume 8, octave 2 in voice v at a cell.
  static void PutNote(int v, int pattern, int row, char16_t note = u'q') {
    const int index = pattern * kPatternRows + row;
    SetCell(noteTrack[v], index, note);
    SetCell(instrumentTrack[v], index, u'1');
    SetCell(volumeTrack[v], index, u'8');
    SetCell(octaveTrack[v], index, u'2');
  }
};

TEST_F(SequencerTest, FirstRowAfterTicksPerRowPlusOneTicksThenEveryTicksPerRow) {
  for (int speed : {1, 4, 16}) {
    SCOPED_TRACE(speed);
    ticksPerRow = speed;
    tickCounter = 0;
    currentRow = 0;
    PutNote(1, 0, 0);
    PutNote(1, 0, 1, u'w');
    // With speed 4, four Updates bring tickCounter from 0 to 4 and play nothing. The fifth finds
    // it equal to ticksPerRow, plays row 0 and sets it to 1, so the next row needs only four more.
    for (int i = 0; i < speed; ++i) {
      Update();
      EXPECT_EQ(currentRow, 0);
    }
    Update();
    EXPECT_EQ(currentRow, 1);
    EXPECT_EQ(tickCounter, 1);
    EXPECT_FLOAT_EQ(voices[1].lastRowNote, 12);
    EXPECT_TRUE(Playing(1));
    for (int i = 0; i < speed - 1; ++i) Update();
    EXPECT_EQ(currentRow, 1);
    Update();
    EXPECT_EQ(currentRow, 2);
    EXPECT_FLOAT_EQ(voices[1].baseNote, 14);  // "w"
    StopAllVoices();
  }
}

TEST_F(SequencerTest, TheRowsOwnTickAlreadyRunsTheEngine) {
  ticksPerRow = 1;
  PutNote(1, 0, 0);
  Update();
  Update();
  // The second Update plays row 0 and runs the voices in the same tick, so the envelope has
  // already made one step.
  EXPECT_FLOAT_EQ(voices[1].envLevel, 0.1f / 255);
  EXPECT_FLOAT_EQ(Gain(1), 1.0f - 0.1f / 255);
}

TEST_F(SequencerTest, OnePositionSongRepeatsItsPattern) {
  ticksPerRow = 1;
  songLengthRows = 32;
  orderList[0] = 3;
  patternOffset = 3 * kPatternRows;
  PutNote(2, 3, 0);
  PutNote(2, 3, 31, u'e');
  Update();
  // These 32 Updates play rows 0 to 31. The position then becomes 1, which is not below 32 / 32 =
  // 1, and wraps to 0.
  for (int row = 0; row < 32; ++row) Update();
  EXPECT_EQ(songPosition, 0);
  EXPECT_EQ(currentRow, 0);
  EXPECT_FLOAT_EQ(voices[2].baseNote, 16);  // row 31's "e"
  Update();
  EXPECT_FLOAT_EQ(voices[2].baseNote, 12);  // row 0 of the same pattern again
  EXPECT_EQ(currentRow, 1);
}

TEST_F(SequencerTest, PatternEndInOneVoiceEndsThePatternForAll) {
  ticksPerRow = 1;
  songLengthRows = 64;
  orderList[0] = 0;
  orderList[1] = 1;
  // Row 5 is still played for all four voices before the pattern ends, so the loop below runs
  // through rows 0 to 5.
  SetCell(noteTrack[3], 5, u'-');
  for (int row = 0; row <= 6; ++row) PutNote(1, 0, row, u'y');
  PutNote(4, 0, 6, u'w');
  PutNote(1, 1, 0, u'e');
  Update();
  for (int row = 0; row <= 5; ++row) {
    EXPECT_EQ(currentRow, row);
    EXPECT_EQ(songPosition, 0);
    Update();
  }
  EXPECT_FLOAT_EQ(voices[3].lastRowNote, 130);
  EXPECT_EQ(songPosition, 1);
  EXPECT_EQ(currentRow, 0);
  Update();
  EXPECT_FLOAT_EQ(voices[1].baseNote, 16);  // row 0 of pattern 1
  // Voice 4 has its one note in row 6, so a baseNote of 0 shows that the row was skipped.
  EXPECT_FLOAT_EQ(voices[4].baseNote, 0);   // row 6's "w" never played
  EXPECT_EQ(currentRow, 1);
}

TEST_F(SequencerTest, PatternEndOnRow31IsTheNormalEnd) {
  ticksPerRow = 1;
  songLengthRows = 64;
  orderList[1] = 2;
  // Both end conditions hold on row 31, yet the position must advance by one, not two.
  SetCell(noteTrack[2], 31, u'-');
  Update();
  for (int row = 0; row < 32; ++row) Update();
  EXPECT_EQ(songPosition, 1);
  EXPECT_EQ(currentRow, 0);
  EXPECT_EQ(patternOffset, 2 * kPatternRows);
  // Position 1 is the last of 64 / 32 = 2, so its end wraps to 0.
  for (int row = 0; row < 32; ++row) Update();
  EXPECT_EQ(songPosition, 0);
  EXPECT_EQ(currentRow, 0);
}

TEST_F(SequencerTest, PositionBeyondTheSongPlaysOnceThenWraps) {
  ticksPerRow = 1;
  songLengthRows = 64;
  // The length is compared only when a pattern ends: position 5 plays in full, then 6 is not below
  // 2 and becomes 0.
  songPosition = 5;
  orderList[5] = 7;
  patternOffset = 7 * kPatternRows;
  PutNote(1, 7, 0, u'r');
  Update();
  Update();
  EXPECT_FLOAT_EQ(voices[1].baseNote, 17);
  for (int row = 1; row < 32; ++row) Update();
  EXPECT_EQ(songPosition, 0);
  EXPECT_EQ(currentRow, 0);
  EXPECT_EQ(patternOffset, 0);
}

TEST_F(SequencerTest, LengthZeroFromAFileStaysAtPositionZero) {
  ticksPerRow = 1;
  // 0 / 32 gives 0 positions, so the wrap sends every pattern end back to position 0, whose
  // pattern still plays.
  songLengthRows = 0;
  Update();
  for (int row = 0; row < 32; ++row) Update();
  EXPECT_EQ(songPosition, 0);
  EXPECT_EQ(currentRow, 0);
}

TEST_F(SequencerTest, StopAndRestartRetriggersOnlyVoicesWithNotes) {
  ticksPerRow = 2;
  PutNote(1, 0, 0);
  PutNote(2, 0, 0);
  PutNote(2, 0, 1);
  // At speed 2 the third Update plays row 0 and the fifth row 1, so both voices have sounded by
  // now.
  for (int i = 0; i < 5; ++i) Update();
  ASSERT_TRUE(Playing(1));
  ASSERT_TRUE(Playing(2));

  // Stop, as the update hook does it.
  StopAllVoices();
  currentRow = 0;
  EXPECT_FALSE(Playing(1));
  EXPECT_FALSE(Playing(2));

  // Start again from the same position, with row 0 of voice 1 emptied.
  SetCell(noteTrack[1], 0, u'.');
  StopAllVoices();
  tickCounter = 0;
  currentRow = 0;
  // Counting starts again from 0, so the third Update plays row 0, where only voice 2 still has a
  // note. Channel 5 is checked as the second channel of voice 1.
  for (int i = 0; i < 3; ++i) Update();
  EXPECT_EQ(currentRow, 1);
  EXPECT_TRUE(Playing(2));
  EXPECT_FALSE(Playing(1));
  EXPECT_FALSE(Playing(5));
}

TEST_F(SequencerTest, SamePatternAtTwoPositionsPlaysTheSameCells) {
  ticksPerRow = 1;
  songLengthRows = 64;
  orderList[0] = 4;
  orderList[1] = 4;
  patternOffset = 4 * kPatternRows;
  PutNote(1, 4, 0, u'u');
  Update();
  Update();
  EXPECT_FLOAT_EQ(voices[1].baseNote, 23);
  // Cleared so that the 23 expected at the end can only come from row 0 being played again at
  // position 1.
  voices[1].baseNote = 0;
  for (int row = 1; row < 32; ++row) Update();
  EXPECT_EQ(songPosition, 1);
  Update();
  EXPECT_FLOAT_EQ(voices[1].baseNote, 23);
}

}  // namespace
