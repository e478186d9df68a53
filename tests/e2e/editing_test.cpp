// Scenario 2: switching to Editing and typing notes and volume digits into
// the pattern, as the screen then shows them.
#include <gtest/gtest.h>

#include "tests/e2e/tracker_session.h"

namespace {

TEST(E2eEditing, TypedNotesAndVolumesShowAsNoteNames) {
  TrackerSession tracker("editing");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"space"});
  ASSERT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");

  // Voice 1, lines 1..4 at entry octave 2; then its volume digits of lines
  // 1 and 2; then a note in voice 2, line 3; the cursor ends far below.
  tracker.Keys({"q", "w",   "e",    "5", "Right", "Up",   "Up",   "Up",   "Up",   "9",
                "a", "Tab", "Left", "y", "Down",  "Down", "Down", "Down", "Down", "Down"});
  std::string line3voice2 =
      tracker.WaitForText("notes_entered", "C-2", [&] { return tracker.NoteName(3, 2); });
  EXPECT_EQ(line3voice2, "C-2");
  struct Cell {
    int line, voice;
    const char* note;
    const char* volume;
  } cells[] = {{1, 1, "C-3", "9"}, {2, 1, "D-3", "a"}, {3, 1, "E-3", "8"}, {4, 1, "F#3", "8"},
               {5, 1, "---", "0"}, {1, 2, "---", "0"}, {3, 2, "C-2", "8"}, {3, 3, "---", "0"}};
  for (const Cell& c : cells) {
    EXPECT_EQ(tracker.NoteName(c.line, c.voice), c.note)
        << "line " << c.line << " voice " << c.voice;
    EXPECT_EQ(tracker.VolumeDigit(c.line, c.voice), c.volume)
        << "line " << c.line << " voice " << c.voice;
  }
  EXPECT_EQ(tracker.Status(), "Editing...");

  // Back in Standby a note key only plays: line 10 stays empty.
  tracker.Keys({"space"});
  ASSERT_EQ(tracker.WaitForStatus("Standby..."), "Standby...");
  tracker.Keys({"Left", "Left", "q", "Down", "Down"});  // "q" on line 10
  ASSERT_TRUE(tracker.Shot("standby_note"));
  EXPECT_EQ(tracker.NoteName(10, 1), "---");
  EXPECT_EQ(tracker.NoteName(1, 1), "C-3");
}

// Keys typed faster than the tracker's 51 updates a second all arrive, in
// order: notes 10 ms apart, file name characters 5 ms apart.
TEST(E2eEditing, FastTypingLosesNothing) {
  TrackerSession tracker("fast_typing");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"space"});
  ASSERT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");
  const std::string notes = "ysxdcvgbhnjmq2w3";  // C-2 up to D#3
  const char* names[] = {"C-2", "C#2", "D-2", "D#2", "E-2", "F-2", "F#2", "G-2",
                         "G#2", "A-2", "A#2", "B-2", "C-3", "C#3", "D-3", "D#3"};
  tracker.TypeText(notes, std::chrono::milliseconds(10));
  tracker.WaitForText("notes", "D#3", [&] { return tracker.NoteName(16, 1); });
  for (int line = 1; line <= 16; ++line)
    EXPECT_EQ(tracker.NoteName(line, 1), names[line - 1]) << "line " << line;

  const std::string name = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters
  tracker.Click(100, 450);
  tracker.TypeText(name, std::chrono::milliseconds(5));
  std::string shown = tracker.WaitForText("file_name", name, [&] {
    return tracker.Text(11, 441, static_cast<int>(name.size()), kPatternArea);
  });
  EXPECT_EQ(shown, name);
}

}  // namespace
