// The edit history over the song model: every kind of change undone to the
// song exactly as before and redone to exactly as after, the cursor on the
// change, the redo steps dropped by a new change, a thousand and more steps
// in bounded memory, clamps that are no steps, and a new history per song.
#include "ui/edit_history.h"

#include <gtest/gtest.h>

#include <functional>

#include "song/song.h"
#include "song/song_snapshot.h"
#include "ui/block_operations.h"
#include "ui/editor_state.h"
#include "ui/pattern_editor.h"
#include "ui/sound_engine.h"

namespace {

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSongGlobals();
    InitEditorGlobals();
    BuildBlankSong();
    cursorRow = 1;
    cursorColumn = 1;
    transportState = kEditing;
    // Instruments as the spinners leave them, so their clamps do not show.
    for (int i = 1; i <= 15; ++i) {
      instrumentTable[i * kInstrumentFields + kWavField] = 1;
      instrumentTable[i * kInstrumentFields + kEnvField] = 1;
    }
    StartNewHistory();
  }
};

struct Place {
  int position, line, field, instrument;
};

TEST_F(HistoryTest, EveryKindOfChangeIsUndoneAndRedoneExactly) {
  const struct {
    const char* what;
    std::function<void()> change;
    Place where;  // the cursor after undo and redo
  } cases[] = {
      {"note", [] { SetCell(noteTrack[2], 5, u'q'); }, {0, 6, 3, 1}},
      {"volume digit", [] { SetCell(volumeTrack[3], 9, u'f'); }, {0, 10, 6, 1}},
      {"block in two voices",
       [] {
         SetCell(volumeTrack[4], 2, u'4');
         SetCell(noteTrack[3], 7, u'w');
       },
       {0, 3, 5, 1}},
      {"line insert",
       [] {
         SetCell(noteTrack[1], 0, u'q');
         InsertLine(0, 0, 1, 4);
       },
       {0, 2, 1, 1}},  // the note moved to line 2; the empty cells look alike
      {"clone",
       [] {
         SetCell(noteTrack[1], 0, u'q');
         ClonePattern(0);
       },
       {0, 1, 1, 1}},
      {"order insert",
       [] {
         orderList[1] = 4;
         InsertOrderEntry(0);
         songLengthRows += kPatternRows;
       },
       {0, 1, 1, 1}},
      {"instrument field", [] { instrumentTable[7 * 8 + kPwmField] = 9; }, {0, 1, 1, 7}},
      {"description", [] { instrumentDescriptions[4] = u"bass"; }, {0, 1, 1, 4}},
      {"speed", [] { ticksPerRow = 9; }, {0, 1, 1, 1}},
      {"length", [] { songLengthRows = 5 * kPatternRows; }, {0, 1, 1, 1}},
      {"track paste far away", [] { SetCell(octaveTrack[1], 8191, u'3'); }, {0, 32, 2, 1}},
  };
  for (const auto& c : cases) {
    SetUp();
    SongSnapshot before, after;
    before.Take();
    c.change();
    after.Take();
    RecordSongChanges();
    ASSERT_EQ(UndoStepCount(), 1) << c.what;
    cursorRow = 20;
    cursorColumn = 8;
    currentInstrument = 2;
    if (c.where.instrument == 1) currentInstrument = 1;

    ASSERT_TRUE(UndoSongChange()) << c.what;
    EXPECT_TRUE(before.MatchesSong()) << c.what;
    EXPECT_EQ(songPosition, c.where.position) << c.what;
    EXPECT_EQ(cursorRow, c.where.line) << c.what;
    EXPECT_EQ(cursorColumn, c.where.field) << c.what;
    EXPECT_EQ(currentInstrument, c.where.instrument) << c.what;
    EXPECT_EQ(RedoStepCount(), 1) << c.what;

    cursorRow = 20;
    ASSERT_TRUE(RedoSongChange()) << c.what;
    EXPECT_TRUE(after.MatchesSong()) << c.what;
    EXPECT_EQ(cursorRow, c.where.line) << c.what;
    RecordSongChanges();
    EXPECT_EQ(UndoStepCount(), 1) << c.what << ": redo is no new step";
    for (int col = 0; col < kColumns; ++col) EXPECT_EQ(ColumnString(col).size(), 8192u);
  }
}

TEST_F(HistoryTest, OneStepPerRecordAndANewChangeDropsTheRedoSteps) {
  for (int k = 0; k < 3; ++k) {
    SetCell(noteTrack[1], k, u'q');
    RecordSongChanges();
  }
  RecordSongChanges();  // nothing changed: no step
  EXPECT_EQ(UndoStepCount(), 3);
  UndoSongChange();
  UndoSongChange();
  EXPECT_EQ(noteTrack[1].substr(0, 4), u"q...");
  EXPECT_EQ(RedoStepCount(), 2);
  SetCell(volumeTrack[1], 0, u'5');
  RecordSongChanges();
  EXPECT_EQ(RedoStepCount(), 0);
  EXPECT_FALSE(RedoSongChange());
  EXPECT_EQ(noteTrack[1].substr(0, 4), u"q...");
}

TEST_F(HistoryTest, UndoFirstRecordsWhatChangedInTheSameUpdate) {
  SetCell(noteTrack[1], 0, u'q');
  RecordSongChanges();
  SetCell(noteTrack[1], 1, u'w');  // not yet recorded
  UndoSongChange();
  EXPECT_EQ(noteTrack[1].substr(0, 3), u"q..");
  UndoSongChange();
  EXPECT_EQ(noteTrack[1].substr(0, 3), u"...");
  EXPECT_FALSE(UndoSongChange());
}

TEST_F(HistoryTest, ThousandsOfStepsInBoundedMemory) {
  const int steps = 3000;
  for (int k = 0; k < steps; ++k) {
    SetCell(noteTrack[1 + k % 4], k % 8192, kNoteKeys[k % kPianoKeys]);
    SetCell(volumeTrack[1 + k % 4], k % 8192, u'8');
    RecordSongChanges();
  }
  EXPECT_EQ(UndoStepCount(), steps);
  // Changes, not copies: a few hundred bytes a step.
  EXPECT_LT(HistoryBytes(), static_cast<std::size_t>(steps) * 512);
  for (int k = 0; k < steps; ++k) ASSERT_TRUE(UndoSongChange());
  EXPECT_EQ(noteTrack[1], String(8192, u'.'));
  EXPECT_EQ(volumeTrack[4], String(8192, u'0'));
}

TEST_F(HistoryTest, TheOldestStepsGoAtTheLimits) {
  for (int k = 0; k < kHistorySteps + 5; ++k) {
    SetCell(noteTrack[1], k % 2, k % 2 ? u'q' : u'w');
    SetCell(noteTrack[1], 1 - k % 2, u'.');
    RecordSongChanges();
  }
  EXPECT_EQ(UndoStepCount(), kHistorySteps);

  // Big steps: the byte budget holds, however many there are.
  StartNewHistory();
  for (int k = 0; k < 300; ++k) {
    for (int c = 0; c < kColumns; ++c)
      ColumnString(c) = String(8192, static_cast<char16_t>(u'a' + k % 20));
    RecordSongChanges();
  }
  EXPECT_LE(HistoryBytes(), kHistoryBytes);
  EXPECT_LT(UndoStepCount(), 300);
}

TEST_F(HistoryTest, ANewHistoryDoesNotReachIntoThePreviousSong) {
  SetCell(noteTrack[1], 0, u'q');
  RecordSongChanges();
  // A load replaces the song and starts a new history.
  SetCell(noteTrack[1], 0, u'e');
  ticksPerRow = 6;
  StartNewHistory();
  EXPECT_FALSE(UndoSongChange());
  EXPECT_EQ(noteTrack[1][0], u'e');
  EXPECT_EQ(ticksPerRow, 6);
}

TEST_F(HistoryTest, ClampsOfTheShownInstrumentAreNoSteps) {
  instrumentTable[3 * 8 + kWavField] = 0;
  instrumentTable[3 * 8 + kEnvField] = 0;
  songLengthRows = 0;  // as a damaged file may leave it
  StartNewHistory();
  currentInstrument = 3;  // the spinners clamp it
  instrumentTable[3 * 8 + kWavField] = 1;
  instrumentTable[3 * 8 + kEnvField] = 1;
  songLengthRows = kPatternRows;
  RecordSongChanges();
  EXPECT_EQ(UndoStepCount(), 0);
  // A real change of the same field afterwards is one.
  instrumentTable[3 * 8 + kWavField] = 4;
  RecordSongChanges();
  EXPECT_EQ(UndoStepCount(), 1);
  UndoSongChange();
  EXPECT_EQ(instrumentTable[3 * 8 + kWavField], 1);
}

TEST_F(HistoryTest, TypingOneDescriptionIsOneStep) {
  currentInstrument = 2;
  descriptionEntryActive = 1;
  instrumentDescriptions[2].clear();
  RecordSongChanges();
  for (char16_t c : String(u"lead")) {
    instrumentDescriptions[2] += c;
    RecordSongChanges();
  }
  descriptionEntryActive = 0;  // Enter pads it
  instrumentDescriptions[2] = u"lead" + String(17, u' ');
  RecordSongChanges();
  EXPECT_EQ(UndoStepCount(), 1);
  UndoSongChange();
  EXPECT_EQ(instrumentDescriptions[2], u"");
  RedoSongChange();
  EXPECT_EQ(instrumentDescriptions[2], u"lead" + String(17, u' '));
}

TEST_F(HistoryTest, UndoWhilePlayingLeavesThePositionToThePlayer) {
  songPosition = 3;
  SetCell(noteTrack[1], 0, u'q');
  RecordSongChanges();
  songPosition = 5;
  transportState = kPlaying;
  UndoSongChange();
  EXPECT_EQ(noteTrack[1][0], u'.');
  EXPECT_EQ(songPosition, 5);
}

}  // namespace
