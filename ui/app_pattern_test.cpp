// Pattern editing through the keyboard: note entry, volume digits, cursor
// keys, order list keys, copy and paste, undo.
#include <gtest/gtest.h>

#include "shell/input_device.h"
#include "song/song.h"
#include "ui/edit_history.h"
#include "ui/editor_state.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

class PatternTest : public TrackerTest {
 protected:
  void StartEditing() {
    app.PressKey(KeySpace);
    app.Update();
    ASSERT_EQ(transportState, kEditing);
  }
  // The four cells of voice v at index k: note, volume, instrument, octave.
  static std::string Cells(int v, int k) {
    std::string s;
    // The tracks are parallel strings, so one index k reaches all four parts of a cell. Line n of
    // pattern p is index 32 * p + n - 1.
    for (const String* track :
         {&noteTrack[v], &volumeTrack[v], &instrumentTrack[v], &octaveTrack[v]})
      s += static_cast<char>((*track)[k]);
    return s;
  }
  // The click count is the distance from currentInstrument at the time of the call: with
  // instrument 1 selected, asking for 3 takes two clicks.
  void SelectInstrument(int n) { ClickUpdates(561 + 24, 144 + 8, n - currentInstrument); }
};

// The cell reads note, volume, instrument, octave, while the screen shows note, octave, volume,
// instrument, with the octave one higher: "q832" appears as "C-383". Typing "." afterwards clears
// note, instrument and octave but keeps the volume 8.
TEST_F(PatternTest, NoteEntryWritesNoteInstrumentOctaveAndVolume) {
  StartEditing();
  SelectInstrument(3);
  app.Type("q");
  app.Update();
  EXPECT_EQ(Cells(1, 0), "q832");
  EXPECT_EQ(cursorRow, 2);
  EXPECT_EQ(UndoStepCount(), 1);
  app.Render();
  EXPECT_EQ(app.Line(12, 0, 9), "00: C-383");

  app.PressKey(KeyUp);
  app.Update();
  app.Type(".");
  app.Update();
  EXPECT_EQ(Cells(1, 0), ".800");
  EXPECT_EQ(UndoStepCount(), 2);  // a marker is a step of its own
  app.Render();
  EXPECT_EQ(app.Line(12, 0, 9), "00: ---80");
}

TEST_F(PatternTest, InstrumentsAboveNineAreWrittenAsUpperCaseLetters) {
  StartEditing();
  SelectInstrument(12);
  app.Type("e");
  app.Update();
  EXPECT_EQ(Cells(1, 0), "e8C2");
}

// "a" and "<" have no pitch to show, yet they are stored with volume 8, instrument 1 and octave 2
// like a note; "+", "#" and "-" leave those parts 0 on an empty cell.
TEST_F(PatternTest, MarkersAndCharactersOutsideTheNoteTable) {
  const struct {
    const char* typed;
    const char* cells;
    const char* shown;
  } cases[] = {
      {"a", "a812", "???"}, {"<", "<812", "{|}"}, {"+", "+000", "-dn"},
      {"#", "#000", "-up"}, {"-", "-000", "End"},
  };
  for (const auto& c : cases) {
    app.Reset();
    StartEditing();
    app.Type(c.typed);
    app.Update();
    EXPECT_EQ(Cells(1, 0), c.cells) << c.typed;
    app.Render();
    EXPECT_EQ(app.Line(12, 4, 3), c.shown) << c.typed;
  }
}

// Delete empties the field under the cursor like "." or "0" and moves on;
// in Standby it writes nothing.
TEST_F(PatternTest, DeleteEmptiesTheNoteOrVolumeFieldUnderTheCursor) {
  const struct {
    bool editing;
    int field;  // 1: note of voice 1, 2: its volume digit
    const char* cells;
    int rowAfter;
    const char* shown;
  } cases[] = {
      {true, 1, ".500", 2, "---5"},
      {true, 2, "q032", 2, "C-30"},
      {false, 1, "q532", 1, "C-35"},
      {false, 2, "q532", 1, "C-35"},
  };
  for (const auto& c : cases) {
    app.Reset();
    StartEditing();
    SelectInstrument(3);
    app.Type("q");
    app.Update();
    app.PressKey(KeyRight);
    app.PressKey(KeyUp);
    app.Update();
    app.Type("5");
    app.Update();
    app.PressKey(KeyUp);
    if (c.field == 1) app.PressKey(KeyLeft);
    if (!c.editing) app.PressKey(KeySpace);
    app.Update();
    ASSERT_EQ(cursorRow, 1);
    app.PressKey(KeyDelete);
    app.Update();
    std::string label =
        std::string(c.editing ? "editing" : "standby") + " field " + std::to_string(c.field);
    EXPECT_EQ(Cells(1, 0), c.cells) << label;
    EXPECT_EQ(cursorRow, c.rowAfter) << label;
    app.Render();
    EXPECT_EQ(app.Line(12, 4, 4), c.shown) << label;
  }
}

// Keys typed faster than the updates come (several in one event poll) are
// entered one per update, in order, none lost.
TEST_F(PatternTest, NotesTypedWithinOneUpdateAllLandInOrder) {
  StartEditing();
  app.Type("qwertzui");
  app.Update();
  app.Type("op");
  // The first update entered one of the eight characters; seven still wait and two have joined
  // them, so nine updates finish the job. The three left over show that nothing is entered twice,
  // and cell 10 stays empty.
  for (int i = 0; i < 12; ++i) app.Update();
  EXPECT_EQ(noteTrack[1].substr(0, 11), u"qwertzuiop.");
  EXPECT_EQ(cursorRow, 11);
}

// Characters typed while the song plays are not entered after it stops.
TEST_F(PatternTest, CharactersTypedWhilePlayingAreDropped) {
  StartEditing();
  app.PressKey(KeyF1);
  app.Update();
  ASSERT_EQ(transportState, kPlaying);
  app.Type("qwe");
  app.Update();
  app.PressKey(KeySpace);  // Standby
  app.Update();
  app.PressKey(KeySpace);  // Editing
  // The first update takes the Space, and the other three would be enough to enter "qwe" if it
  // were still waiting.
  for (int i = 0; i < 4; ++i) app.Update();
  EXPECT_EQ(noteTrack[1].substr(0, 4), u"....");
}

// The click switches to the US layout, where y and z trade places and capitals are taken as small
// letters. Without it a capital Y writes nothing and the cursor stays.
TEST_F(PatternTest, KeyboardLayouts) {
  const struct {
    bool us;
    const char* typed;
    char stored;  // 0: nothing written
  } cases[] = {{true, "z", 'y'}, {true, "Y", 'z'},  {true, "Z", 'y'},
               {false, "Y", 0},  {false, "z", 'z'}, {false, "y", 'y'}};
  for (const auto& c : cases) {
    app.Reset();
    if (c.us) {
      app.Click(530, 450);
      app.Update();
    }
    StartEditing();
    app.Type(c.typed);
    app.Update();
    EXPECT_EQ(static_cast<char>(noteTrack[1][0]), c.stored ? c.stored : '.') << c.typed;
    EXPECT_EQ(cursorRow, c.stored ? 2 : 1) << c.typed;
  }
}

TEST_F(PatternTest, StandbyPlaysButWritesNothing) {
  app.Update();  // the fresh instrument gets its waveform
  app.Type("q");
  app.Update();
  EXPECT_EQ(Cells(1, 0), ".000");
  EXPECT_EQ(cursorRow, 1);
  // The remembered key and the sounding channel show that the key was handled, so the cell is not
  // empty merely because the key got lost.
  EXPECT_EQ(lastNoteKey, u"q");
  EXPECT_TRUE(TrackerDriver::ChannelPlaying(1));
}

TEST_F(PatternTest, VolumeDigitsOnlyInEditing) {
  app.PressKey(KeyRight);
  app.Update();
  app.Type("5");  // Standby: ignored
  app.Update();
  EXPECT_EQ(Cells(1, 0), ".000");
  StartEditing();
  for (const char* typed : {"A", "g", "5", "f"}) {
    app.Type(typed);
    app.Update();
  }
  EXPECT_EQ(Cells(1, 0), ".500");
  EXPECT_EQ(Cells(1, 1), ".f00");
  EXPECT_EQ(cursorRow, 3);
  EXPECT_EQ(UndoStepCount(), 2);  // one step a digit
}

// Tab goes to the note field of the next voice from either field of the current one: 3 to 5, and
// both 7 and 8 round to 1. Columns wrap within 1 to 8 and lines within 1 to 32.
TEST_F(PatternTest, CursorKeysWrap) {
  const struct {
    int column, row;
    int key;
    int toColumn, toRow;
  } cases[] = {
      {8, 5, KeyTab, 1, 5},   {7, 5, KeyTab, 1, 5},   {3, 5, KeyTab, 5, 5}, {1, 5, KeyLeft, 8, 5},
      {8, 5, KeyRight, 1, 5}, {1, 32, KeyDown, 1, 1}, {1, 1, KeyUp, 1, 32},
  };
  for (const auto& c : cases) {
    cursorColumn = c.column;
    cursorRow = c.row;
    app.PressKey(c.key);
    app.Update();
    EXPECT_EQ(cursorColumn, c.toColumn) << c.column << "," << c.row << " key " << c.key;
    EXPECT_EQ(cursorRow, c.toRow) << c.column << "," << c.row << " key " << c.key;
  }
}

// The press moves at once, 1 to 2; eleven updates pass without a move, the twelfth moves to 3, and
// after that each update moves one line, so three more give 6. Releasing the key leaves
// repeatDownCount at 0.
TEST_F(PatternTest, HeldArrowRepeatsAfterTwelveUpdates) {
  app.KeyDown(KeyDown);
  app.Update();
  EXPECT_EQ(cursorRow, 2);
  app.Update(11);
  EXPECT_EQ(cursorRow, 2);
  app.Update();
  EXPECT_EQ(cursorRow, 3);
  app.Update(3);
  EXPECT_EQ(cursorRow, 6);
  app.KeyUp(KeyDown);
  app.Update(3);
  EXPECT_EQ(cursorRow, 6);
  EXPECT_EQ(repeatDownCount, 0);
}

// Entry leaves cursorRow at 33 between two updates, and the next one brings it back to 1. Code
// that runs in between must not take cursorRow - 1 for a cell of the same pattern, since index 32
// is already the next one.
TEST_F(PatternTest, CursorAfterTheLastLineWrapsAtTheNextUpdate) {
  StartEditing();
  cursorRow = 32;
  app.Type("q");
  app.Update();
  EXPECT_EQ(cursorRow, 33);
  EXPECT_EQ(Cells(1, 31), "q812");
  app.Update();
  EXPECT_EQ(cursorRow, 1);
}

TEST_F(PatternTest, PageKeysMoveThroughTheOrderList) {
  orderList[1] = 4;
  app.PressKey(KeyPageDown);
  app.Update();
  EXPECT_EQ(songPosition, 1);
  EXPECT_EQ(patternOffset, 4 * 32);
  app.PressKey(KeyPageUp);
  app.Update();
  app.PressKey(KeyPageUp);
  app.Update();
  EXPECT_EQ(songPosition, 0);
}

TEST_F(PatternTest, PageDownStopsAtTheLastOrderPosition) {
  orderList[255] = 9;
  songPosition = 254;
  // One press reaches 255, the last index of the order list, and the other two must stay there.
  for (int i = 0; i < 3; ++i) {
    app.PressKey(KeyPageDown);
    app.Update();
  }
  EXPECT_EQ(songPosition, 255);
  EXPECT_EQ(patternOffset, 9 * 32);
  app.Render();
  EXPECT_EQ(app.Line(12, 28, 6), "FF: 09");
  EXPECT_EQ(app.Line(24, 27, 7), "       ");  // nothing past the list
}

// Insert puts a 0 at songPosition and moves the entries from there on down, so 5, 6 becomes 0, 5,
// 6, and the position stays. Backspace removes the entry at the position and closes the gap.
TEST_F(PatternTest, InsertAndBackspaceEditTheOrderListAtThePosition) {
  orderList[0] = 5;
  orderList[1] = 6;
  app.PressKey(KeyInsert);
  app.Update();
  EXPECT_EQ(orderList[0], 0);
  EXPECT_EQ(orderList[1], 5);
  EXPECT_EQ(orderList[2], 6);
  EXPECT_EQ(songPosition, 0);
  app.PressKey(KeyBackspace);
  app.Update();
  EXPECT_EQ(orderList[0], 5);
  EXPECT_EQ(orderList[1], 6);
}

TEST_F(PatternTest, OrderKeysAreIgnoredWhileATextFieldIsActive) {
  orderList[0] = 5;
  app.Click(100, 450);
  app.Update();
  app.PressKey(KeyInsert);
  app.Update();
  app.PressKey(KeyBackspace);
  app.Update();
  EXPECT_EQ(orderList[0], 5);
  EXPECT_EQ(orderList[1], 0);
}

TEST_F(PatternTest, TenEntriesThenUndo) {
  StartEditing();
  std::string keys = "qwertzuiop";
  TypeEach(keys);
  EXPECT_EQ(noteTrack[1].substr(0, 10), u"qwertzuiop");
  app.Click(590, 346);
  app.Update();
  EXPECT_EQ(noteTrack[1].substr(0, 11), u"qwertzuio..");
  EXPECT_EQ(volumeTrack[1].substr(0, 11), u"88888888800");
  EXPECT_EQ(octaveTrack[1].substr(0, 11), u"22222222200");
}

TEST_F(PatternTest, UndoTakesBackOneActionAtATime) {
  StartEditing();
  TypeEach("q");
  app.PressKey(KeyRight);
  app.Update();
  TypeEach("4");
  app.Click(590, 346);
  app.Update();
  EXPECT_EQ(Cells(1, 0), "q812");
  EXPECT_EQ(Cells(1, 1), ".000");
  EXPECT_EQ(cursorRow, 2);  // on the digit it took back
  EXPECT_EQ(cursorColumn, 2);
}

TEST_F(PatternTest, UndoWorksWhilePlaying) {
  StartEditing();
  TypeEach("qw");
  app.PressKey(KeyF2);
  app.Update();
  app.Click(590, 346);
  app.Update();
  EXPECT_EQ(transportState, kPlaying);
  EXPECT_EQ(noteTrack[1].substr(0, 2), u"q.");
}

TEST_F(PatternTest, CopyAndPasteATrack) {
  StartEditing();
  TypeEach("qwe");
  app.PressKey(KeyF9);  // copy voice 1 of pattern 0
  app.Update();
  app.PressKey(KeyTab);  // voice 2
  app.Update();
  app.Click(540, 388);  // "paste"
  app.Update();
  for (int k = 0; k < 32; ++k) EXPECT_EQ(Cells(2, k), Cells(1, k)) << k;
  EXPECT_EQ(Cells(2, 2), "e812");
  EXPECT_EQ(cursorRow, 4);

  // Into another pattern, in Standby, with the right-hand word "trck".
  app.PressKey(KeySpace);
  app.PressKey(KeyPageDown);
  // Page Down is handled only in the update below, so the entry set here is in time: position 1
  // leads to pattern 3, whose cells begin at 3 * 32 = 96.
  orderList[1] = 3;
  app.Update();
  app.Click(600, 388);
  app.Update();
  EXPECT_EQ(noteTrack[2].substr(96, 4), u"qwe.");
  EXPECT_EQ(instrumentTrack[2].substr(96, 4), u"1110");
  // "track" copies the cursor's voice of the current pattern.
  app.PressKey(KeyTab);  // voice 3
  app.Update();
  app.Click(600, 368);
  app.Update();
  // Voice 3 of pattern 3 is empty, so this copy replaces the "qwe" clip with 32 dots.
  EXPECT_EQ(clipNotes, String(32, u'.'));
  for (int v = 1; v <= 4; ++v) EXPECT_EQ(noteTrack[v].size(), 8192u);
}

TEST_F(PatternTest, PasteBeforeAnyCopyChangesNothing) {
  StartEditing();
  TypeEach("q");
  app.PressKey(KeyF10);
  app.Update();
  EXPECT_EQ(Cells(1, 0), "q812");
  // Replacing 32 cells with an empty clip would shorten the tracks, which the sizes would show.
  // 8192 cells are 256 patterns of 32 lines.
  for (int v = 1; v <= 4; ++v) {
    EXPECT_EQ(noteTrack[v].size(), 8192u);
    EXPECT_EQ(volumeTrack[v].size(), 8192u);
  }
}

TEST_F(PatternTest, CopyAndPasteInOneUpdateCopyTheTrackOntoItself) {
  StartEditing();
  TypeEach("qw");
  String before = noteTrack[1];
  app.PressKey(KeyF9);
  app.PressKey(KeyF10);
  app.Update();
  EXPECT_EQ(noteTrack[1], before);
  // A paste with no clip would leave the track unchanged as well, so this check is what shows that
  // the copy took place.
  EXPECT_EQ(clipNotes.substr(0, 2), u"qw");
}

}  // namespace
}  // namespace tracker_test
