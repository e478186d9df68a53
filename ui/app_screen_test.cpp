// The tracker screen read back from the framebuffer of a real GL context.
#include <gtest/gtest.h>

#include "shell/input_device.h"
#include "song/song.h"
#include "ui/editor_state.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

// Two upper-case hex digits of the low eight bits, as the line labels show them: 31 gives 1F.
std::string Hex(int n) {
  const char* digits = "0123456789ABCDEF";
  return {digits[(n >> 4) & 15], digits[n & 15]};
}

// Pixels of one colour inside a rectangle of the last frame.
int CountPixels(const TrackerDriver& app, int x, int y, int w, int h, uint32_t color) {
  // The mask drops the top byte, so two pixels that differ in alpha alone count as the same
  // colour.
  int n = 0;
  for (int r = y; r < y + h; ++r)
    for (int c = x; c < x + w; ++c)
      if (((app.Pixel(c, r) ^ color) & 0xFFFFFFu) == 0) ++n;
  return n;
}

using ScreenTest = TrackerTest;

TEST_F(ScreenTest, FreshScreen) {
  // The update has to come first: it raises WAV and ENV of instrument 1 to their minimum of 1,
  // which the panel lines below expect.
  app.Update();
  app.Render();
  EXPECT_EQ(app.Line(-1, 0, 43), "POS CHN1  CHN2  CHN3  CHN4  POS ## Status: ");
  EXPECT_EQ(app.Line(-1, 43, 10), "Standby...");
  for (int i = 0; i < 32; ++i) {
    int y = 12 + 12 * i;
    EXPECT_EQ(app.Line(y, 0, 27), Hex(i) + ": ---00 ---00 ---00 ---00") << "line " << i;
    EXPECT_EQ(app.Line(y, 28, 6), Hex(i) + ": 00") << "order line " << i;
  }
  const struct {
    int y;
    const char* text;
  } panel[] = {{144, "  INSTRUMENT:01"}, {168, "         WAV:01"}, {180, "         PWM:00"},
               {192, "         SWP:00"}, {204, "         ENV:01"}, {216, "         E2P:00"},
               {228, "         ARP:00"}, {240, "         SPD:00"}, {252, "         AMT:00"}};
  // The leading blanks belong to the expected text, so this also checks that the labels end in the
  // same column.
  for (const auto& line : panel) EXPECT_EQ(app.TextAt(385, line.y, 15), line.text);
  EXPECT_EQ(app.TextAt(385, 360, 7), " OCT:02");
  EXPECT_EQ(app.TextAt(385, 372, 7), " SPD:04");
  EXPECT_EQ(app.TextAt(385, 384, 7), " Len:01");
  EXPECT_EQ(app.TextAt(391, 441, 9), "load save");
  EXPECT_EQ(app.TextAt(520, 323, 9), "play home");
  EXPECT_EQ(app.TextAt(520, 343, 9), "edit undo");
  EXPECT_EQ(app.TextAt(520, 363, 9), "copytrack");
  EXPECT_EQ(app.TextAt(520, 383, 9), "pastetrck");
  EXPECT_EQ(app.TextAt(442, 106, 12), "Description:");
  EXPECT_EQ(app.TextAt(520, 440, 9), "Layout DE");
  EXPECT_EQ(app.Line(408, 0, 26), "    on    on    on    on  ");
  EXPECT_EQ(app.TextAt(425, 40, 15), "[ [ [ [ [[[ [[ ");
  EXPECT_EQ(app.TextAt(425, 88, 15), "[ [  [   [  [ [");
}

TEST_F(ScreenTest, PaletteOfThePanels) {
  app.Render();
  EXPECT_EQ(app.Pixel(1, 200), kBackground);
  EXPECT_EQ(app.Pixel(639, 5), kHeaderBar);
  EXPECT_EQ(app.Pixel(200, 398), kBlack);  // pattern area ends at 399
  EXPECT_EQ(app.Pixel(200, 399), kBackground);
  EXPECT_EQ(app.Pixel(303, 200), kBackground);  // divider
  EXPECT_EQ(app.Pixel(380, 20), kPositionBox);
  EXPECT_EQ(app.Pixel(628, 138), kBlack);  // description box
  EXPECT_EQ(app.Pixel(388, 456), kBlack);  // file name box
}

TEST_F(ScreenTest, EnteredNoteShowsAsItsName) {
  // Editing has to be on before the key arrives, since in Standby a note key just plays a preview
  // and enters nothing.
  app.PressKey(KeySpace);
  app.Update();
  app.Type("q");
  app.Update();
  app.Render();
  EXPECT_EQ(app.Line(-1, 43, 10), "Editing...");
  // Key q is code 12, one octave above the entry octave 2, hence C-3. The digits after it are
  // volume 8 and instrument 1.
  EXPECT_EQ(app.Line(12, 0, 9), "00: C-381");
}

TEST_F(ScreenTest, StopLabelOnlyWhilePlaying) {
  app.PressKey(KeyF1);
  app.Update();
  app.Render();
  EXPECT_EQ(app.TextAt(520, 323, 9), "stop home");
  // The label is read after the first update with F1, the status text after a second one.
  app.Update();
  app.Render();
  EXPECT_EQ(app.Line(-1, 43, 10), "Playing...");
  app.PressKey(KeyF1);
  app.Update();
  app.Render();
  EXPECT_EQ(app.TextAt(520, 323, 9), "play home");
  EXPECT_EQ(app.Line(-1, 43, 10), "Standby...");
}

TEST_F(ScreenTest, CursorRowBarOnlyWhileEditing) {
  app.PressKey(KeyDown);
  app.Update();  // cursor on line 2
  app.Render();
  // The cursor is on row 2, whose bar would cover y 26 to 37; y 31 lies inside it and must stay
  // black in Standby.
  EXPECT_EQ(app.Pixel(300, 12 * 2 + 7), kBlack);
  app.PressKey(KeySpace);
  app.Update();
  app.Render();
  // Rows 12 * cursorRow + 2 .. + 13, left of the divider.
  EXPECT_EQ(app.Pixel(300, 12 * 2 + 1), kBlack);
  EXPECT_EQ(app.Pixel(300, 12 * 2 + 2), kCursorRowBar);
  EXPECT_EQ(app.Pixel(300, 12 * 2 + 13), kCursorRowBar);
  EXPECT_EQ(app.Pixel(300, 12 * 2 + 14), kBlack);
  // The bar reaches x 302, the last column before the divider at 303.
  EXPECT_EQ(app.Pixel(302, 12 * 2 + 7), kCursorRowBar);
  EXPECT_EQ(app.Pixel(303, 12 * 2 + 7), kBackground);
  app.PressKey(KeyF2);
  app.Update();
  app.Render();
  // Counts over the whole pattern area instead of row 2, so a bar left on some other row would
  // fail too.
  EXPECT_EQ(CountPixels(app, 0, 14, 303, 385, kCursorRowBar), 0);
}

TEST_F(ScreenTest, PatternCursorBlockOnTheCursorField) {
  // Columns alternate note and volume, so one step right goes from column 1 to column 2.
  app.PressKey(KeyRight);  // volume digit of voice 1
  app.PressKey(KeyDown);
  app.Update();
  app.Render();
  // The block lands one character right of x = 33 * column, on line cursorRow.
  EXPECT_GT(CountPixels(app, 33 * 2 + 11, 12 * 2, 11, 12, kTextCursor), 0);
  // Equal counts for the left side and the block alone mean that no cursor pixel lies anywhere
  // else there.
  EXPECT_EQ(CountPixels(app, 0, 0, 303, 475, kTextCursor),
            CountPixels(app, 33 * 2 + 11, 12 * 2, 11, 12, kTextCursor));
}

TEST_F(ScreenTest, TextCursorsFollowTheTypedText) {
  app.Click(100, 450);  // file name field
  app.Update();
  TypeEach("abc");
  app.Render();
  // The first cell stays blank, so three letters fill cells 1 to 3 and the cursor stands in cell
  // 4, at x 44.
  EXPECT_EQ(app.TextAt(0, 441, 4), " abc");
  EXPECT_GT(CountPixels(app, 11 * 4, 441, 11, 12, kTextCursor), 0);
  // No pattern cursor while a text field is active.
  EXPECT_EQ(CountPixels(app, 0, 0, 303, 399, kTextCursor), 0);

  app.Click(450, 130);  // the description field: the file name field ends
  app.Update();
  app.Type("de");
  app.Update(2);
  app.Render();
  // The blank fifth cell shows that the cursor left this field while its text stayed.
  EXPECT_EQ(app.TextAt(0, 441, 5), " abc ");
  EXPECT_EQ(app.TextAt(396, 123, 2), "de");
  EXPECT_EQ(CountPixels(app, 0, 400, 640, 75, kTextCursor), 0);
  // The description starts at x 396, so after two letters of 11 pixels the cursor is at 418.
  EXPECT_GT(CountPixels(app, 385 + 11 * 3, 123, 11, 12, kTextCursor), 0);

  app.PressKey(KeyEnter);
  app.Update();
  app.Render();
  EXPECT_EQ(CountPixels(app, 0, 400, 640, 75, kTextCursor), 0);
  EXPECT_EQ(CountPixels(app, 385, 120, 255, 20, kTextCursor), 0);
  // With both text fields closed the pattern cursor is back on column 1, row 1: x 44, y 12.
  EXPECT_GT(CountPixels(app, 33 + 11, 12, 11, 12, kTextCursor), 0);
}

TEST_F(ScreenTest, LevelMetersWhilePlayingAndFalling) {
  app.PressKey(KeySpace);
  app.Update();
  app.Type("q");  // voice 1, volume 8
  app.Update();
  app.PressKey(KeyTab);
  app.Update();
  app.PressKey(KeyUp);
  app.Update();
  app.PressKey(KeyRight);  // voice 2 volume digit, line 1
  app.Update();
  app.Type("3");
  app.Update();
  // Typing the volume moved the cursor down as well; Left and Up bring it back to the note field
  // of the same line.
  app.PressKey(KeyLeft);
  app.PressKey(KeyUp);
  app.Update();
  app.Type("w");  // voice 2 note, keeps volume 3
  app.Update();

  app.PressKey(KeyF1);
  app.Update();
  app.Render();
  // Height 8 * volume - 2, colour from the height before the fall.
  const int bottom = 348;
  // Volume 8 gives a height of 62 and shifts the colour by 64, the height before the fall; volume
  // 3 gives 22 and 24.
  EXPECT_EQ(app.Pixel(410, bottom - 62), Rgb(77 + 64, 97 - 64, 153 - 64));
  EXPECT_EQ(app.Pixel(410, bottom - 63), kBackground);
  EXPECT_EQ(app.Pixel(432, bottom - 22), Rgb(77 + 24, 97 - 24, 153 - 24));
  EXPECT_EQ(app.Pixel(432, bottom - 23), kBackground);
  // Voices 3 and 4 rest at the 2-pixel floor.
  EXPECT_EQ(app.Pixel(454, bottom - 2), Rgb(81, 93, 149));
  EXPECT_EQ(app.Pixel(454, bottom - 3), kBackground);

  app.PressKey(KeyF1);  // stop: the bars fall by 2 pixels per update
  app.Update();
  app.Render();
  // One update later the bar is 60 high and takes its colour from 62, the height it had before
  // this fall.
  EXPECT_EQ(app.Pixel(410, bottom - 60), Rgb(77 + 62, 97 - 62, 153 - 62));
  EXPECT_EQ(app.Pixel(410, bottom - 61), kBackground);
  for (int i = 0; i < 5; ++i) app.Render();  // frames alone change nothing
  EXPECT_EQ(app.Pixel(410, bottom - 60), Rgb(77 + 62, 97 - 62, 153 - 62));
  // Forty updates could take off 80 pixels, more than the 58 left above the floor, so the bar has
  // to stop at 2.
  app.Update(40);
  app.Render();
  // The colour at rest is shifted by 4, not 2: 77 + 4 is 81.
  EXPECT_EQ(app.Pixel(410, bottom - 2), Rgb(81, 93, 149));
  EXPECT_EQ(app.Pixel(410, bottom - 3), kBackground);
}

TEST_F(ScreenTest, VolumeLetterKeepsTheMeterAtTheFloor) {
  app.PressKey(KeySpace);
  app.PressKey(KeyRight);
  app.Update();
  // The volume goes in before the note, because entering a note keeps the volume already on the
  // line.
  app.Type("c");  // volume c on line 1
  app.Update();
  app.PressKey(KeyLeft);
  app.PressKey(KeyUp);
  app.Update();
  app.Type("q");
  app.Update();
  app.PressKey(KeyF1);
  app.Update();
  app.Render();
  // The bar is 2 pixels high, from 346 down to 348. Read as the hex digit 12, the letter would
  // give 8 * 12 - 2 = 94.
  EXPECT_EQ(app.Pixel(410, 346), Rgb(81, 93, 149));
  EXPECT_EQ(app.Pixel(410, 345), kBackground);
}

TEST_F(ScreenTest, PlayingWindowStartsAtTheCurrentRow) {
  // One tick per row moves the song on a row with each playing update; the default of 4 would need
  // far more updates.
  ticksPerRow = 1;
  app.PressKey(KeyF1);
  app.Update();
  app.Update(6);  // rows 0..4 played, currentRow 5
  ASSERT_EQ(currentRow, 5);
  app.Render();
  EXPECT_EQ(app.Line(12, 0, 2), "05");
  // The window wraps at the end of the 32-row pattern: the last line shows row (5 + 31) mod 32 =
  // 4.
  EXPECT_EQ(app.Line(12 + 12 * 31, 0, 2), "04");
}

}  // namespace
}  // namespace tracker_test
