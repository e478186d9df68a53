// The block keys, the selection and the edit history through the running
// application: keys with Shift and Control as the platform delivers them,
// the transport and text fields that refuse changes, the song length that
// follows Insert and Backspace, the unsaved state after undo, and redo.
#include <gtest/gtest.h>

#include "shell/input_device.h"
#include "song/song.h"
#include "storage/dialogs.h"
#include "ui/block_keys.h"
#include "ui/block_selection.h"
#include "ui/edit_history.h"
#include "ui/editor_state.h"
#include "ui/testing/tracker_fixture.h"
#include "ui/unsaved_changes.h"

namespace tracker_test {
namespace {

// Answers every question with `answer` and counts them.
class AnsweringDialogs : public DialogProvider {
 public:
  String ChooseFile(const String&, const String&, bool, const String&) override {
    return chosenFile;
  }
  int ShowMessageBox(const String&, const String&, int) override {
    ++questions;
    return answer;
  }
  String chosenFile;
  int answer = kButtonNo;
  int questions = 0;
};

class BlockKeysTest : public TrackerTest {
 protected:
  void SetUp() override {
    TrackerTest::SetUp();
    SetDialogProvider(&dialogs);
    ClearBlockClipboard();
    app.Update();  // the fresh instrument settles
  }
  void TearDown() override { SetDialogProvider(nullptr); }
  void StartEditing() {
    Press(KeySpace);
    ASSERT_EQ(transportState, kEditing);
  }
  void Press(int key) {
    app.PressKey(key);
    app.Update();
  }
  // key with the modifiers held (KeyControl, KeyShift), then one update.
  void Chord(std::initializer_list<int> modifiers, int key) {
    for (int m : modifiers) app.KeyDown(m);
    app.PressKey(key);
    app.Update();
    for (int m : modifiers) app.KeyUp(m);
  }
  // Voice v, line n (1..32) of the current pattern as "note volume instrument octave".
  static std::string Cell(int v, int line) {
    const int k = patternOffset + line - 1;
    std::string s;
    for (const String* track :
         {&noteTrack[v], &volumeTrack[v], &instrumentTrack[v], &octaveTrack[v]})
      s += static_cast<char>((*track)[k]);
    return s;
  }
  AnsweringDialogs dialogs;
};

TEST_F(BlockKeysTest, SelectCopyPasteAndTransposeWithTheKeys) {
  StartEditing();
  TypeEach("qwe");  // voice 1, lines 1..3: C-3 D-3 E-3
  Press(KeyUp);
  Press(KeyUp);
  Press(KeyUp);
  ASSERT_EQ(cursorRow, 1);
  Chord({KeyShift}, KeyDown);
  Chord({KeyShift}, KeyDown);
  ASSERT_TRUE(SelectionActive());
  EXPECT_EQ(cursorRow, 3);
  EXPECT_TRUE(CellSelected(1, 1) && CellSelected(3, 1) && !CellSelected(4, 1));

  Chord({KeyControl}, KeyUp);  // a semitone up; the cursor stays
  EXPECT_EQ(cursorRow, 3);
  EXPECT_EQ(Cell(1, 1), "s813");         // C#3, written as the lower key of octave digit 3
  Chord({KeyControl, KeyShift}, KeyUp);  // an octave up: the upper keys of octave 3
  EXPECT_EQ(Cell(1, 1), "2813");
  EXPECT_EQ(Cell(1, 3), "r813");  // E-3 -> F-3 -> F-4
  Chord({KeyControl, KeyShift}, KeyUp);
  EXPECT_EQ(Cell(1, 1), "9813");  // C#5
  EXPECT_EQ(Cell(1, 2), "0813");  // D#5
  EXPECT_EQ(Cell(1, 3), "r813");  // F-5 cannot be entered: it stays
  EXPECT_EQ(statusText, u"Out of range");

  // Copy, then paste into voice 3 from line 5; mix-paste leaves notes alone.
  Chord({KeyControl}, 'C');
  Press(KeyTab);
  Press(KeyTab);
  EXPECT_FALSE(SelectionActive());  // the cursor moved without Shift
  for (int i = 0; i < 2; ++i) Press(KeyDown);
  ASSERT_EQ(cursorRow, 5);
  ASSERT_EQ(cursorColumn, 5);
  Chord({KeyControl}, 'V');
  EXPECT_EQ(Cell(3, 5), "9813");
  EXPECT_EQ(Cell(3, 7), "r813");
  EXPECT_EQ(Cell(3, 8), ".000");
  EXPECT_EQ(Cell(1, 1), "9813");  // the source stays

  // One undo step per action; undo moves the cursor to the paste.
  Press(KeyUp);
  Chord({KeyControl}, 'Z');
  EXPECT_EQ(Cell(3, 5), ".000");
  EXPECT_EQ(cursorRow, 5);
  EXPECT_EQ(cursorColumn, 5);
  Chord({KeyControl}, 'Y');
  EXPECT_EQ(Cell(3, 7), "r813");
  Chord({KeyControl, KeyShift}, 'Z');  // nothing left to redo
  EXPECT_EQ(Cell(3, 7), "r813");
  Chord({KeyControl}, 'Z');
  Chord({KeyControl}, 'Z');  // the last transpose
  EXPECT_EQ(Cell(1, 1), "2813");
  Chord({KeyControl, KeyShift}, 'Z');  // redo
  EXPECT_EQ(Cell(1, 1), "9813");
}

TEST_F(BlockKeysTest, CutDeleteAndLinesInTheSelectedVoices) {
  StartEditing();
  TypeEach("qwe");
  Press(KeyTab);
  Press(KeyUp);
  TypeEach("rt");  // voice 2, lines 3 and 4
  // Select voices 1 and 2, lines 2..3 by dragging over the cells.
  app.MouseDown(11 * 4 + 5, 12 * 2 + 6);
  app.Update();
  app.MoveMouse(11 * 10 + 5, 12 * 3 + 6);
  app.Update();
  app.MouseUp();
  app.Update();
  ASSERT_TRUE(SelectionActive());
  EXPECT_TRUE(CellSelected(2, 1) && CellSelected(3, 2) && !CellSelected(1, 1));
  EXPECT_EQ(cursorRow, 3);
  EXPECT_EQ(cursorColumn, 3);

  Chord({KeyShift}, KeyInsert);  // at line 3 in voices 1 and 2
  EXPECT_EQ(Cell(1, 3), ".000");
  EXPECT_EQ(Cell(1, 4), "e812");
  EXPECT_EQ(Cell(2, 4), "r812");
  EXPECT_EQ(Cell(2, 5), "t812");
  EXPECT_EQ(orderList[1], 0);  // no position was added
  EXPECT_EQ(songLengthRows, 32);
  Chord({KeyShift}, KeyBackspace);
  EXPECT_EQ(Cell(1, 3), "e812");
  EXPECT_EQ(Cell(2, 4), "t812");

  Chord({KeyControl}, 'X');
  EXPECT_EQ(Cell(1, 2), ".000");
  EXPECT_EQ(Cell(2, 3), ".000");
  EXPECT_EQ(Cell(1, 1), "q812");
  Press(KeyDelete);  // with the selection: empties it, types nothing
  EXPECT_EQ(Cell(1, 3), ".000");
  EXPECT_EQ(Cell(2, 4), "t812");
  EXPECT_EQ(cursorRow, 3);
  Press(KeyEscape);
  EXPECT_FALSE(SelectionActive());
}

TEST_F(BlockKeysTest, StandbyTextFieldsAndTheHelpPageRefuseChanges) {
  StartEditing();
  TypeEach("q");
  Press(KeyUp);
  Press(KeySpace);  // Standby
  Chord({KeyControl}, 'A');
  EXPECT_TRUE(SelectionActive());  // selecting and copying work in Standby
  Chord({KeyControl}, 'C');
  EXPECT_FALSE(BlockClipboard().Empty());
  const int steps = UndoStepCount();
  for (int key : {int('X'), int('V'), int('D'), int('I'), KeyUp}) Chord({KeyControl}, key);
  Chord({KeyShift}, KeyInsert);
  Press(KeyDelete);
  EXPECT_EQ(Cell(1, 1), "q812");
  EXPECT_EQ(UndoStepCount(), steps);

  // While a text field takes the typing no key acts.
  Press(KeySpace);
  ASSERT_EQ(transportState, kEditing);
  Press(KeyEscape);
  EXPECT_FALSE(SelectionActive());
  app.Click(100, 450);  // the file name field
  app.Update();
  ASSERT_TRUE(TextFieldActive());
  Chord({KeyControl}, 'A');
  EXPECT_FALSE(SelectionActive());

  // Under the help page the block keys do nothing; the Escape that closes it
  // keeps the selection.
  app.PressKey(KeyEnter);
  app.Update();
  Press(KeySpace);
  ASSERT_EQ(transportState, kEditing);
  Chord({KeyControl}, 'A');
  Press(KeyF3);
  Chord({KeyControl}, 'X');  // nothing changes under the help page
  Chord({KeyShift}, KeyBackspace);
  EXPECT_EQ(Cell(1, 1), "q812");
  Press(KeyEscape);
  EXPECT_EQ(helpPageOpen, 0);
  EXPECT_TRUE(SelectionActive());
}

TEST_F(BlockKeysTest, CloneInterpolateAndShiftTab) {
  StartEditing();
  Press(KeyRight);
  TypeEach("2");
  for (int i = 0; i < 2; ++i) Press(KeyDown);
  TypeEach("a");  // volumes 2 on line 1, a on line 4
  Press(KeyUp);
  Chord({KeyShift}, KeyUp);
  Chord({KeyShift}, KeyUp);
  Chord({KeyShift}, KeyUp);
  Chord({KeyControl}, 'I');
  EXPECT_EQ(volumeTrack[1].substr(0, 4), u"257a");

  Chord({KeyControl}, 'D');
  EXPECT_EQ(statusText, u"Pattern 01");
  EXPECT_EQ(orderList[0], 1);
  EXPECT_EQ(volumeTrack[1].substr(32, 4), u"257a");
  Chord({KeyControl}, 'Z');
  EXPECT_EQ(orderList[0], 0);
  EXPECT_EQ(volumeTrack[1].substr(32, 4), u"0000");

  cursorColumn = 1;
  Chord({KeyShift}, KeyTab);
  EXPECT_EQ(cursorColumn, 7);
  Chord({KeyShift}, KeyTab);
  EXPECT_EQ(cursorColumn, 5);
  Press(KeyTab);
  EXPECT_EQ(cursorColumn, 7);
}

TEST_F(BlockKeysTest, PositionsChangeTheLengthAndUndoReachesTheSavedState) {
  StartEditing();
  Press(KeyInsert);
  EXPECT_EQ(songLengthRows, 64);
  app.Render();
  EXPECT_EQ(app.TextAt(385, 384, 7), " Len:02");
  Press(KeyBackspace);
  Press(KeyBackspace);
  EXPECT_EQ(songLengthRows, 32);  // never below one position
  songLengthRows = 256 * kPatternRows;
  Press(KeyInsert);
  EXPECT_EQ(songLengthRows, 256 * kPatternRows);  // nor above 256
  Press(KeyBackspace);
  Press(KeyBackspace);
  EXPECT_EQ(songLengthRows, 254 * kPatternRows);
  songLengthRows = kPatternRows;
  app.Update(10);
  EXPECT_TRUE(SongHasUnsavedChanges());  // the order list moved
  while (UndoStepCount() > 0) Chord({KeyControl}, 'Z');
  app.Update(10);
  EXPECT_FALSE(SongHasUnsavedChanges());  // back where it started
  Chord({KeyControl}, 'Y');
  EXPECT_TRUE(SongHasUnsavedChanges());
}

TEST_F(BlockKeysTest, NewSongStartsANewHistory) {
  StartEditing();
  TypeEach("q");
  songFileName = u"old.dat";
  Chord({KeyControl}, 'N');  // the question first: No, do not save the note
  EXPECT_EQ(dialogs.questions, 1);
  EXPECT_EQ(Cell(1, 1), ".000");
  EXPECT_EQ(songFileName, u"");
  EXPECT_EQ(statusText, u"New Song...");
  Chord({KeyControl}, 'Z');
  EXPECT_EQ(Cell(1, 1), ".000");
  EXPECT_EQ(UndoStepCount(), 0);
}

TEST_F(BlockKeysTest, UndoAfterALoadDoesNotReachIntoThePreviousSong) {
  StartEditing();
  TypeEach("q");
  songFileName = u"history.dat";
  dialogs.answer = kButtonOk;  // the save's confirmation
  Chord({KeyControl}, 'S');
  ASSERT_EQ(statusText, u"File Saved...");
  TypeEach("w");
  dialogs.answer = kButtonNo;  // do not save the "w" first
  dialogs.chosenFile = FromLatin1(TrackerDriver::SongsFolder() + "/history.dat");
  Chord({KeyControl}, 'O');
  ASSERT_EQ(statusText, u"File Loaded...");
  EXPECT_EQ(Cell(1, 1), "q812");
  EXPECT_EQ(Cell(1, 2), ".000");
  EXPECT_EQ(UndoStepCount(), 0);
  Chord({KeyControl}, 'Z');
  EXPECT_EQ(Cell(1, 1), "q812");
  EXPECT_FALSE(SongHasUnsavedChanges());
}

TEST_F(BlockKeysTest, TheSelectionIsDrawnBehindItsCells) {
  // Pixels of the selection colour in voice v's cells (note to instrument
  // digit) on line n.
  auto selectedPixels = [this](int v, int line) {
    int count = 0;
    for (int y = 12 * line + 2; y < 12 * line + 14; ++y)
      for (int x = 11 * (4 + 6 * (v - 1)); x < 11 * (9 + 6 * (v - 1)); ++x)
        count += app.Pixel(x, y) == kSelection;
    return count;
  };
  StartEditing();
  TypeEach("q");
  Chord({KeyShift}, KeyRight);  // voices 1 and 2 of lines 2 and 3
  Chord({KeyShift}, KeyDown);
  app.Render();
  const int cellArea = 12 * 55;
  for (int line : {2, 3})
    for (int v : {1, 2}) EXPECT_GT(selectedPixels(v, line), cellArea / 2) << v << " " << line;
  EXPECT_EQ(selectedPixels(1, 1), 0);
  EXPECT_EQ(selectedPixels(3, 2), 0);
  EXPECT_EQ(app.Line(12 * 2, 0, 15), "01: ---00 ---00");  // the text reads as before
  Press(KeyDown);                                         // moving without Shift takes it away
  app.Render();
  EXPECT_EQ(selectedPixels(1, 2), 0);
}

}  // namespace
}  // namespace tracker_test
