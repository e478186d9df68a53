// The mouse and Ctrl + Z in the pattern: a click on a cell moves the cursor
// to its line and field, the wheel moves the cursor line, Ctrl + Z undoes
// as the "undo" word does.
#include <gtest/gtest.h>

#include "shell/input_device.h"
#include "song/song.h"
#include "ui/editor_state.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

// Centre of text column c on pattern line n.
float ColumnX(int c) { return 11 * c + 5; }
float LineY(int n) { return 12 * n + 6; }

class PatternMouseTest : public TrackerTest {
 protected:
  // Space takes effect at the next update, so the state is checked after it. A failed ASSERT ends
  // this helper but not the calling test, which then goes on in the wrong state.
  void StartEditing() {
    app.PressKey(KeySpace);
    app.Update();
    ASSERT_EQ(transportState, kEditing);
  }
  void TypeNote(const char* key) {
    app.Type(key);
    app.Update();
  }
};

// Each voice takes six text columns from column 4 on, and voice v has field 2v - 1 for its note
// and 2v for its volume. Column 14 is voice 2's instrument digit and column 15 the gap after it;
// neither has a field of its own, so both select field 4.
TEST_F(PatternMouseTest, ClickOnACellMovesTheCursorToItsLineAndField) {
  const struct {
    const char* where;
    float x, y;
    int row, column;  // after the click; the cursor starts on line 1, field 1
  } cases[] = {
      {"voice 1 note, first character", ColumnX(4), LineY(1), 1, 1},
      {"voice 1 note, last character", ColumnX(6), LineY(9), 9, 1},
      {"voice 1 volume digit", ColumnX(7), LineY(5), 5, 2},
      {"voice 2 instrument digit", ColumnX(14), LineY(32), 32, 4},
      {"gap after voice 2", ColumnX(15), LineY(3), 3, 4},
      {"voice 3 note", ColumnX(16), LineY(17), 17, 5},
      {"voice 4 note", ColumnX(22), LineY(10), 10, 7},
      {"voice 4 volume digit", ColumnX(25), LineY(2), 2, 8},
      {"line label: line only", ColumnX(1), LineY(7), 7, 1},
      {"top pixel row of line 20", ColumnX(7), 12 * 20, 20, 2},
      {"bottom pixel row of line 20", ColumnX(7), 12 * 20 + 11.5f, 20, 2},
      {"divider", 304, LineY(4), 1, 1},
      {"order column", 320, LineY(4), 1, 1},
      {"header", ColumnX(7), 6, 1, 1},
      {"below the pattern", ColumnX(7), 400, 1, 1},
  };
  for (const auto& c : cases) {
    app.Reset();
    app.Click(c.x, c.y);
    app.Update();
    EXPECT_EQ(cursorRow, c.row) << c.where;
    EXPECT_EQ(cursorColumn, c.column) << c.where;
  }
}

TEST_F(PatternMouseTest, NoteTypedAfterAClickLandsInTheClickedCell) {
  StartEditing();
  app.Click(ColumnX(16), LineY(4));  // voice 3, line 4
  app.Update();
  TypeNote("q");
  EXPECT_EQ(noteTrack[3][3], u'q');
  EXPECT_EQ(noteTrack[1][0], u'.');
  app.Render();
  EXPECT_EQ(app.Line(48, 16, 4), "C-38");
}

// A positive turn moves up, one line a notch, and the cursor wraps within 32 lines: 5 - 6 = -1
// becomes 31, and 5 + 30 = 35 becomes 3.
TEST_F(PatternMouseTest, WheelMovesTheCursorLine) {
  const struct {
    const char* what;
    float x, y;
    std::initializer_list<float> turns;  // one update each
    int row;                             // from line 5
  } cases[] = {
      {"towards the user: down", ColumnX(7), LineY(9), {-1}, 6},
      {"away: up", ColumnX(7), LineY(9), {1, 1}, 3},
      {"three notches at once", ColumnX(7), LineY(9), {-3}, 8},
      {"round past the first line", ColumnX(1), LineY(30), {6}, 31},
      {"round past the last line", ColumnX(20), LineY(1), {-30}, 3},
      {"fractions add up", ColumnX(7), LineY(9), {0.4f, 0.4f, 0.4f}, 4},
      {"over the panel", 500, 200, {-2}, 5},
      {"over the order column", 320, LineY(9), {-2}, 5},
  };
  for (const auto& c : cases) {
    app.Reset();
    cursorRow = 5;
    // The update between turns shows that the remainder is carried over: three turns of 0.4 make
    // 1.2, which is one line, 5 to 4.
    for (float turn : c.turns) {
      app.Wheel(c.x, c.y, turn);
      app.Update();
    }
    EXPECT_EQ(cursorRow, c.row) << c.what;
    EXPECT_EQ(cursorColumn, 1) << c.what;
  }
}

TEST_F(PatternMouseTest, TheHelpPageTakesClicksAndTurnsOverThePattern) {
  app.PressKey(KeyF3);
  app.Update();
  ASSERT_EQ(helpPageOpen, 1);
  app.Click(ColumnX(25), LineY(9));
  app.Update();
  app.Wheel(ColumnX(25), LineY(9), -2);
  app.Update();
  EXPECT_EQ(cursorRow, 1);
  EXPECT_EQ(cursorColumn, 1);
}

TEST_F(PatternMouseTest, ControlZUndoesLikeTheUndoWord) {
  const struct {
    const char* how;
    bool control, click;
    char16_t line1, line2;  // note cells after the undo
  } cases[] = {
      {"Ctrl + Z", true, false, u'q', u'.'},
      {"the undo word", false, true, u'q', u'.'},
      {"Z alone", false, false, u'q', u'w'},
  };
  for (const auto& c : cases) {
    app.Reset();
    StartEditing();
    TypeNote("q");
    TypeNote("w");
    if (c.control) app.KeyDown(KeyControl);
    if (c.click) app.Click(590, 346);
    app.PressKey('Z');
    app.Update();
    if (c.control) app.KeyUp(KeyControl);
    EXPECT_EQ(noteTrack[1][0], c.line1) << c.how;
    EXPECT_EQ(noteTrack[1][1], c.line2) << c.how;
  }
}

TEST_F(PatternMouseTest, ControlZUndoesWhilePlayingToo) {
  StartEditing();
  TypeNote("q");
  // F1 leaves Editing for kPlaying; the step recorded before it must still be there to undo.
  app.PressKey(KeyF1);
  app.Update();
  ASSERT_EQ(transportState, kPlaying);
  app.KeyDown(KeyControl);
  app.PressKey('Z');
  app.Update();
  app.KeyUp(KeyControl);
  EXPECT_EQ(noteTrack[1][0], u'.');
}

}  // namespace
}  // namespace tracker_test
