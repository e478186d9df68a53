// The help page, the mouse in the pattern and Ctrl + Z through the real
// window system, and the remembered layout across real restarts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/tracker_session.h"
#include "tests/support/temp_dir.h"

namespace {

using ms = std::chrono::milliseconds;

// The first column of a pattern line starts on the window's edge; the text
// cursor's block lies under the character it marks.
constexpr uint32_t kTextCursor = 0xFF8F1F57;  // (143, 31, 87)
const std::vector<uint32_t> kPatternBackgrounds{kPatternArea, kHeaderBar, kCursorBar, kPanel,
                                                kTextCursor};

int CellX(int column) { return 11 * column + 5; }
int LineY(int line) { return 12 * line + 6; }

// The note name of a voice on a pattern line, read also under the cursor.
std::string NoteAt(const TrackerSession& tracker, int line, int voice) {
  return tracker.Text(11 * (4 + 6 * (voice - 1)), 12 * line, 3, kPatternBackgrounds);
}

TEST(E2eComfort, HelpPageMouseAndControlZ) {
  TrackerSession tracker("comfort");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(tracker.FocusTracker());

  tracker.Keys({"F3"});
  auto helpTitle = [&] { return tracker.Text(0, 12, 4, kPatternBackgrounds); };
  ASSERT_EQ(tracker.WaitForText("help_open", "KEYS", helpTitle), "KEYS");
  EXPECT_EQ(tracker.Text(0, 36, 33, kPatternBackgrounds), "F1 / F2    play start/here, stop ");
  EXPECT_EQ(tracker.Text(0, 12 * 32, 34, kPatternBackgrounds),
            "y x c v b n m  q w e r t z u i o p");
  tracker.Keys({"Escape"});
  EXPECT_EQ(tracker.WaitForText("help_closed", "---", [&] { return NoteAt(tracker, 1, 1); }),
            "---");

  tracker.Keys({"space"});
  ASSERT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");
  tracker.Click(CellX(10), LineY(3));  // voice 2, line 3
  tracker.Keys({"q", "w"});            // lines 3 and 4; the cursor ends on line 5
  EXPECT_EQ(tracker.WaitForText("clicked_cell", "D-3", [&] { return tracker.NoteName(4, 2); }),
            "D-3");
  EXPECT_EQ(tracker.NoteName(3, 2), "C-3");
  EXPECT_EQ(tracker.NoteName(1, 1), "---");

  tracker.Wheel(CellX(10), LineY(20), 2);  // two lines up, to line 3
  tracker.Keys({"e"});
  EXPECT_EQ(tracker.WaitForText("wheel", "E-3", [&] { return tracker.NoteName(3, 2); }), "E-3");

  // Undo goes back to the entry of "w"; no "z" note lands on line 4.
  tracker.Keys({"ctrl+z"});
  EXPECT_EQ(tracker.WaitForText("undone", "C-3", [&] { return tracker.NoteName(3, 2); }), "C-3");
  tracker.Sleep(ms(200));
  ASSERT_TRUE(tracker.Shot("after_undo"));
  EXPECT_EQ(NoteAt(tracker, 4, 2), "D-3");  // under the cursor
  EXPECT_EQ(tracker.NoteName(5, 2), "---");
}

// The tracker's own lines of a log about its settings: OpenAL Soft has its
// say at the exit, and a machine without MIDI gets the line that says so.
std::string TrackerLines(const std::string& log) {
  std::string kept, line;
  std::istringstream lines(log);
  while (std::getline(lines, line))
    if (line.rfind("AL lib:", 0) != 0 && line.rfind("No MIDI input:", 0) != 0) kept += line + "\n";
  return kept;
}

// One run of the tracker on `home`: the layout it shows at start, then
// (when `click` is set) the layout after a click on it; ends with the close
// button. Returns the tracker's own output.
std::string RunOnce(const std::string& scenario, const std::string& home, bool click,
                    std::string& layoutAtStart) {
  TrackerSession tracker(scenario);
  tracker.SetHome(home);
  if (!tracker.Start()) return "";
  auto layout = [&] { return tracker.Text(520, 440, 9, kPanel); };
  if (tracker.Shot("start")) layoutAtStart = layout();
  if (click) {
    std::string other = layoutAtStart == "Layout DE" ? "Layout US" : "Layout DE";
    tracker.Click(530, 450);
    EXPECT_EQ(tracker.WaitForText("switched", other, layout), other);
  }
  tracker.display().SendCloseRequest(tracker.window().id);
  int status = -1;
  EXPECT_TRUE(tracker.process().Wait(ms(3000), &status));
  EXPECT_EQ(status, 0);
  return TrackerLines(TempDir::Read(tracker.artifactDir() + "/tracker.log"));
}

TEST(E2eComfort, LayoutSurvivesARestartAndADamagedStateFileGivesTheDefaults) {
  TempDir home;
  const std::string stateFile = home.File(".local/state/kvtr/state");
  std::string layout;

  EXPECT_EQ(RunOnce("settings_first", home.path(), true, layout), "");
  EXPECT_EQ(layout, "Layout DE");
  EXPECT_EQ(TempDir::Read(stateFile), "kvtr settings\nlayout=US\n");

  EXPECT_EQ(RunOnce("settings_second", home.path(), false, layout), "");
  EXPECT_EQ(layout, "Layout US");

  std::ofstream(stateFile, std::ios::binary | std::ios::trunc) << "kvtr settings\nlayout=\xff\n";
  std::string output = RunOnce("settings_damaged", home.path(), false, layout);
  EXPECT_EQ(layout, "Layout DE");
  EXPECT_EQ(output, "kvtr: ignoring the settings in " + stateFile +
                        " (unknown layout \"\xc3\xbf\"); starting with the defaults\n");
}

}  // namespace
