// Value formats of the screen: Hex2, note names, whole pattern and order lines.
#include "ui/screen.h"

#include <gtest/gtest.h>

#include "song/song.h"

namespace {

// Hex2 masks with 0xFF before picking digits, so 256 wraps to 00 and -1 gives FF.
TEST(Hex2, ShowsTheLowByteAsTwoUpperCaseDigits) {
  const struct {
    int n;
    const char16_t* shown;
  } cases[] = {{0, u"00"},   {10, u"0A"}, {31, u"1F"},   {255, u"FF"},
               {256, u"00"}, {-1, u"FF"}, {0x1AB, u"AB"}};
  for (const auto& c : cases) EXPECT_EQ(Hex2(c.n), c.shown) << c.n;
}

// The key's index in kNoteKeys plus twelve per octave digit gives the semitone: q is at 12, so
// octave 1 makes 24, shown as C-2.
TEST(NoteName, NamesEveryKindOfCell) {
  const struct {
    const char16_t* note;
    const char16_t* octave;
    const char16_t* shown;
  } cases[] = {
      {u"p", u"3", u"E-5"},
      {u"y", u"0", u"C-0"},
      {u"q", u"1", u"C-2"},
      {u"q", u"2", u"C-3"},
      {u"s", u"2", u"C#2"},
      {u"m", u"0", u"B-0"},
      {u"0", u"1", u"D#3"},
      {u".", u"0", u"---"},
      {u"<", u"1", u"{|}"},
      {u"+", u"2", u"-dn"},
      {u"#", u"3", u"-up"},
      {u"-", u"0", u"End"},
      {u"a", u"2", u"???"},
      {u"Y", u"2", u"???"},
      // An octave digit outside "0".."3" hides the note text.
      {u"q", u"4", u""},
      {u"q", u"x", u""},
      {u".", u"9", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NoteName(c.note, 0, c.octave), c.shown)
        << std::string(c.note, c.note + 1) << " octave " << char(c.octave[0]);
}

TEST(NoteName, CellsPastTheEndOfAColumn) {
  EXPECT_EQ(NoteName(u"q", 1, u"22"), u"");   // note column too short
  // Index 5 is past both columns; the octave reads as -1, below "0", which already leaves the name
  // empty.
  EXPECT_EQ(NoteName(u"qq", 5, u"22"), u"");  // octave column too short
}

class PatternLineTest : public ::testing::Test {
 protected:
  // The tracks and order list are globals that the tests overwrite, so each test starts from a
  // rebuilt blank song.
  void SetUp() override {
    InitSongGlobals();
    BuildBlankSong();
  }
};

TEST_F(PatternLineTest, BlankSongLines) {
  EXPECT_EQ(PatternLine(0), u"00: ---00 ---00 ---00 ---00");
  EXPECT_EQ(PatternLine(31), u"1F: ---00 ---00 ---00 ---00");
  // The label is the row within the pattern: 228 % 32 is 4.
  EXPECT_EQ(PatternLine(32 * 7 + 4), u"04: ---00 ---00 ---00 ---00");
}

TEST_F(PatternLineTest, FieldsOfEachVoiceLineUpByColumn) {
  SetCell(noteTrack[2], 3, u'q');
  SetCell(volumeTrack[2], 3, u'8');
  SetCell(instrumentTrack[2], 3, u'A');
  SetCell(octaveTrack[2], 3, u'2');
  String line = PatternLine(3);
  EXPECT_EQ(line, u"03: ---00 C-38A ---00 ---00");
  // Four label characters, then six per voice with its space, put voice 2 at column 10.
  EXPECT_EQ(line.substr(4 + 6, 3), u"C-3");
}

TEST_F(PatternLineTest, AnOctaveOutsideTheRangeShiftsTheRestOfTheLine) {
  SetCell(octaveTrack[1], 0, u'7');
  // Only the note name drops out; volume and instrument are still appended, so later voices move
  // three characters left.
  EXPECT_EQ(PatternLine(0), u"00: 00 ---00 ---00 ---00");
}

TEST_F(PatternLineTest, OrderLines) {
  orderList[0] = 5;
  orderList[255] = 300;  // only the low byte is shown
  EXPECT_EQ(OrderLine(0), u" 00: 05");
  EXPECT_EQ(OrderLine(31), u" 1F: 00");
  EXPECT_EQ(OrderLine(255), u" FF: 2C");
  // The range check comes before the table read, so 256 never indexes orderList.
  EXPECT_EQ(OrderLine(256), u"");
}

}  // namespace
