// The help page read back from the screen, and the README's key tables
// against the help table they repeat.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "shell/input_device.h"
#include "song/song.h"
#include "ui/editor_state.h"
#include "ui/help_page.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

// Line i of the page as it should read: the key, the action from column
// kHelpActionColumn, blanks to the page's width.
std::string Expected(const HelpLine& line) {
  std::string text = Narrow(line.key);
  // resize pads a short key but would cut a long one: "F1" gets nine blanks, and its action starts
  // at column 11.
  if (!line.action.empty()) {
    text.resize(kHelpActionColumn, ' ');
    text += Narrow(line.action);
  }
  text.resize(kHelpLineWidth, ' ');
  return text;
}

class HelpPageTest : public TrackerTest {
 protected:
  // The update handles the key and the render draws the result; only then can the screen be read
  // back.
  void Press(int key) {
    app.PressKey(key);
    app.Update();
    app.Render();
  }
  // Lines are 12 pixels apart and start at y 12, the height of the first pattern row, so the page
  // covers the pattern.
  std::string PageLine(int i) const { return app.Line(12 + 12 * i, 0, kHelpLineWidth); }
  bool PatternShown() const { return app.Line(12, 0, 27) == "00: ---00 ---00 ---00 ---00"; }
};

TEST_F(HelpPageTest, EveryLineFitsThePage) {
  for (int page = 1; page <= kHelpPages; ++page) {
    std::vector<HelpLine> lines = HelpPageLines(page);
    EXPECT_LE(lines.size(), static_cast<size_t>(kHelpLineCount));
    for (const HelpLine& line : lines) {
      // A line without an action may use the full width, as the piano rows do.
      if (line.action.empty()) {
        EXPECT_LE(line.key.size(), static_cast<size_t>(kHelpLineWidth)) << Narrow(line.key);
      } else {
        // Strictly less, so at least one blank parts key and action: "Ctrl+Up/Dn" has 10
        // characters before column 11.
        EXPECT_LT(line.key.size(), static_cast<size_t>(kHelpActionColumn)) << Narrow(line.key);
        EXPECT_LE(line.action.size(), static_cast<size_t>(kHelpLineWidth - kHelpActionColumn))
            << Narrow(line.action);
      }
    }
  }
}

TEST_F(HelpPageTest, F3ShowsTheKeysOverThePatternAndF3OrEscapeTakesThemAway) {
  app.Update();
  app.Render();
  ASSERT_TRUE(PatternShown());

  Press(KeyF3);
  std::vector<HelpLine> lines = HelpPageLines();
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(PageLine(static_cast<int>(i)), Expected(lines[i])) << "line " << i;
  // Rows below the last help line must be blank, or the pattern would show through.
  for (size_t i = lines.size(); i < kHelpLineCount; ++i)
    EXPECT_EQ(PageLine(static_cast<int>(i)), std::string(kHelpLineWidth, ' ')) << "line " << i;
  // A few lines as a person reads them.
  EXPECT_EQ(PageLine(0), "KEYS" + std::string(30, ' '));
  EXPECT_EQ(PageLine(1), "Space      Editing / Standby      ");
  EXPECT_EQ(PageLine(2), "F1         play from start / stop ");
  EXPECT_EQ(PageLine(29), "PIANO      Layout DE, octave OCT  ");
  EXPECT_EQ(PageLine(30), " s d   g h j    2 3   5 6 7   9 0 ");
  EXPECT_EQ(PageLine(31), "y x c v b n m  q w e r t z u i o p");
  // The rest of the screen stays.
  EXPECT_EQ(app.TextAt(385, 144, 15), "  INSTRUMENT:01");
  EXPECT_EQ(app.Line(-1, 43, 10), "Standby...");

  Press(KeyF3);  // the second page
  std::vector<HelpLine> second = HelpPageLines(2);
  for (size_t i = 0; i < second.size(); ++i)
    EXPECT_EQ(PageLine(static_cast<int>(i)), Expected(second[i])) << "page 2 line " << i;
  // Here blanks also prove that nothing of the first page is left behind.
  for (size_t i = second.size(); i < kHelpLineCount; ++i)
    EXPECT_EQ(PageLine(static_cast<int>(i)), std::string(kHelpLineWidth, ' ')) << "line " << i;
  EXPECT_EQ(PageLine(0), "BLOCKS (SH = SHIFT)" + std::string(15, ' '));
  EXPECT_EQ(PageLine(10), "Ctrl+Up/Dn transpose a semitone   ");
  // F3 goes round in three steps: first page, second page, pattern.
  Press(KeyF3);
  EXPECT_TRUE(PatternShown());
  Press(KeyF3);
  // Closed from the second page, the help opens at the first again.
  EXPECT_EQ(PageLine(0), Expected(lines[0]));
  Press(KeyF3);
  Press(KeyEscape);  // from the second page too
  EXPECT_TRUE(PatternShown());
  Press(KeyF3);
  Press(KeyEscape);
  EXPECT_TRUE(PatternShown());
  Press(KeyEscape);  // Escape never opens it
  EXPECT_TRUE(PatternShown());
}

// Compared with Layout DE only "y" and "z" change places; the upper row of keys stays the same.
TEST_F(HelpPageTest, PianoRowsFollowTheLayout) {
  app.Click(530, 450);  // "Layout DE" -> "Layout US"
  app.Update();
  Press(KeyF3);
  EXPECT_EQ(PageLine(29), "PIANO      Layout US, octave OCT  ");
  EXPECT_EQ(PageLine(30), " s d   g h j    2 3   5 6 7   9 0 ");
  EXPECT_EQ(PageLine(31), "z x c v b n m  q w e r t y u i o p");
}

// Both the page and the status line are checked, since opening the help must not stop the
// transport or replace its text.
TEST_F(HelpPageTest, OpensWhilePlayingAndTheSongPlaysOn) {
  Press(KeyF1);
  Press(KeyF3);
  EXPECT_EQ(transportState, kPlaying);
  EXPECT_EQ(PageLine(1), "Space      Editing / Standby      ");
  EXPECT_EQ(PageLine(2), "F1         play from start / stop ");
  EXPECT_EQ(app.Line(-1, 43, 10), "Playing...");
}

// The README's tables under "### <section>" headings, as key / action rows.
std::vector<std::pair<std::string, std::string>> ReadmeTable(const std::string& section) {
  // If the file cannot be opened the result is an empty list, which differs from any section that
  // has rows.
  std::ifstream readme(std::string(KVTR_SOURCE_DIR) + "/README.md");
  std::vector<std::pair<std::string, std::string>> rows;
  std::string line;
  bool inSection = false;
  int tableLine = 0;
  auto trim = [](std::string s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    // A cell of blanks only has no first character to cut from, so it becomes an empty string.
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  };
  while (std::getline(readme, line)) {
    if (line.rfind("#", 0) == 0) {
      // The next heading of any level ends the section.
      if (inSection) break;
      inSection = line == "### " + section;
      continue;
    }
    if (!inSection || line.rfind("|", 0) != 0) continue;
    if (++tableLine <= 2) continue;  // the header and the separator
    // Takes the text between the first three bars: in "| F1 | play |" they are at 0, 5 and 12,
    // giving "F1" and "play". A bar inside a cell would end it early, and further columns are
    // ignored.
    size_t second = line.find('|', 1), third = line.find('|', second + 1);
    rows.emplace_back(trim(line.substr(1, second - 1)),
                      trim(line.substr(second + 1, third - second - 1)));
  }
  return rows;
}

TEST(HelpTable, TheReadmeRepeatsItWordForWord) {
  std::string section;
  std::vector<std::pair<std::string, std::string>> expected;
  // Checks the section gathered so far. Before the first heading there is none, so the call does
  // nothing.
  auto compare = [&] {
    if (section.empty()) return;
    EXPECT_EQ(ReadmeTable(section), expected) << "README table \"### " << section << "\"";
  };
  for (const HelpRow& row : HelpTable()) {
    // A page break does not end a section; rows after it still count towards the current one.
    if (row.key == nullptr) continue;  // a new page
    // A row with a key but no action is a heading: the previous section is complete and gets
    // compared before its rows are cleared.
    if (row.action == nullptr) {
      compare();
      section = row.key;
      expected.clear();
    } else {
      expected.emplace_back(row.key, row.action);
    }
  }
  // No heading follows the last section, so it needs its own comparison.
  compare();
}

}  // namespace
}  // namespace tracker_test
