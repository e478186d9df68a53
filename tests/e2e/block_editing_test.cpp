// Composing with the block keys in the real program: notes typed, selected
// with Shift + Down, transposed a semitone and an octave, copied to another
// voice, a line inserted, the pattern cloned, undone and redone, saved with
// Ctrl + S and the file read back with the program's own loader.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "song/song.h"
#include "song/song_text.h"
#include "storage/text_decoder.h"
#include "tests/e2e/song_steps.h"
#include "tests/e2e/tracker_session.h"

namespace {

constexpr uint32_t kPositionBox = 0xFF473555;  // (71, 53, 85)
constexpr uint32_t kTextCursor = 0xFF8F1F57;   // (143, 31, 87)

// The note name of a voice on a pattern line, read also under the cursor.
std::string NoteAt(const TrackerSession& tracker, int line, int voice) {
  return tracker.Text(11 * (4 + 6 * (voice - 1)), 12 * line, 3,
                      {kPatternArea, kHeaderBar, kCursorBar, kSelection, kTextCursor});
}

// The pattern number the current position plays, from the order column.
std::string CurrentPattern(const TrackerSession& tracker) {
  return tracker.Text(297 + 11 * 5, 12, 2, {kPositionBox, kHeaderBar, kPatternArea});
}

// Pixels of the selection colour behind voice v's cells on line n.
int SelectedPixels(const TrackerSession& tracker, int line, int voice) {
  int count = 0;
  for (int y = 12 * line + 2; y < 12 * line + 14; ++y)
    for (int x = 11 * (4 + 6 * (voice - 1)); x < 11 * (9 + 6 * (voice - 1)); ++x)
      count += tracker.screen().At(x, y) == kSelection;
  return count;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(E2eBlockEditing, SelectTransposeCopyInsertCloneUndoRedoAndSave) {
  TrackerSession tracker("block_editing");
  SongFile song(tracker, "e2e_blocks");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"space"});
  ASSERT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");

  // C-3 D-3 E-3 in voice 1, then lines 1..3 selected from line 1.
  tracker.Keys({"q", "w", "e", "Up", "Up", "Up", "shift+Down", "shift+Down"});
  EXPECT_EQ(tracker.WaitForText("typed", "E-3", [&] { return NoteAt(tracker, 3, 1); }), "E-3");
  EXPECT_GT(SelectedPixels(tracker, 1, 1), 300);
  EXPECT_GT(SelectedPixels(tracker, 2, 1), 300);
  EXPECT_EQ(SelectedPixels(tracker, 4, 1), 0);
  EXPECT_EQ(SelectedPixels(tracker, 1, 2), 0);

  tracker.Keys({"ctrl+Up", "ctrl+shift+Up"});
  EXPECT_EQ(tracker.WaitForText("transposed", "F-4", [&] { return NoteAt(tracker, 3, 1); }), "F-4");
  EXPECT_EQ(NoteAt(tracker, 1, 1), "C#4");
  EXPECT_EQ(NoteAt(tracker, 2, 1), "D#4");

  // Copied to voice 2 from line 1; then an empty line inserted at line 1 there.
  tracker.Keys({"ctrl+c", "Tab", "Up", "Up", "ctrl+v"});
  EXPECT_EQ(tracker.WaitForText("pasted", "F-4", [&] { return NoteAt(tracker, 3, 2); }), "F-4");
  EXPECT_EQ(NoteAt(tracker, 1, 2), "C#4");
  EXPECT_EQ(SelectedPixels(tracker, 1, 1), 0);  // Tab took the selection away
  tracker.Keys({"shift+Insert"});
  EXPECT_EQ(tracker.WaitForText("line", "F-4", [&] { return NoteAt(tracker, 4, 2); }), "F-4");
  EXPECT_EQ(NoteAt(tracker, 1, 2), "---");
  EXPECT_EQ(NoteAt(tracker, 1, 1), "C#4");  // voice 1 kept its lines

  tracker.Keys({"ctrl+d"});
  EXPECT_EQ(tracker.WaitForStatus("Pattern 01"), "Pattern 01");
  EXPECT_EQ(CurrentPattern(tracker), "01");

  // Undo the clone and the line, redo both.
  tracker.Keys({"ctrl+z"});
  EXPECT_EQ(tracker.WaitForText("clone_undone", "00", [&] { return CurrentPattern(tracker); }),
            "00");
  tracker.Keys({"ctrl+z"});
  EXPECT_EQ(tracker.WaitForText("line_undone", "C#4", [&] { return NoteAt(tracker, 1, 2); }),
            "C#4");
  tracker.Keys({"ctrl+y", "ctrl+y"});
  EXPECT_EQ(tracker.WaitForText("redone", "01", [&] { return CurrentPattern(tracker); }), "01");
  EXPECT_EQ(NoteAt(tracker, 1, 2), "---");
  EXPECT_EQ(NoteAt(tracker, 4, 2), "F-4");

  EnterFileName(tracker, song.name);
  tracker.Keys({"ctrl+s"});
  unsigned long question = tracker.WaitForDialog(kSaveQuestion);
  ASSERT_NE(question, 0u) << "no \"" << kSaveQuestion << "\" question after Ctrl + S";
  ASSERT_TRUE(tracker.AnswerDialog(question, "", {"Return"}));
  ASSERT_EQ(tracker.WaitForStatus("File Saved..."), "File Saved...");

  const std::string bytes = ReadFile(song.path);
  ASSERT_FALSE(bytes.empty()) << song.path;
  ASSERT_TRUE(LoadSongFromText(DecodeText(bytes)));
  EXPECT_EQ(orderList[0], 1);
  for (int pattern : {0, 1}) {
    const int k = 32 * pattern;
    EXPECT_EQ(noteTrack[1].substr(k, 4), u"23r.") << pattern;
    EXPECT_EQ(octaveTrack[1].substr(k, 4), u"3330") << pattern;
  }
  EXPECT_EQ(noteTrack[2].substr(0, 5), u".23r.");  // pattern 0: pasted, then the line
  EXPECT_EQ(noteTrack[2].substr(32, 5), u".23r.");
  EXPECT_EQ(volumeTrack[2].substr(32, 5), u"08880");
}

// Ctrl + Q quits as closing the window does: over an edit the question
// comes first (Cancel keeps working, No ends); after an undo back to the
// start there is nothing to save and it ends at once.
TEST(E2eBlockEditing, ControlQAsksOverUnsavedChangesAndUndoBackToSavedQuitsAtOnce) {
  using ms = std::chrono::milliseconds;
  TrackerSession tracker("control_q");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"space", "q"});
  ASSERT_EQ(tracker.WaitForText("note", "C-3", [&] { return NoteAt(tracker, 1, 1); }), "C-3");
  tracker.Keys({"ctrl+q"});
  unsigned long question = tracker.WaitForDialog("KVTR");
  ASSERT_NE(question, 0u) << "no question after Ctrl + Q over an edit";
  ASSERT_TRUE(tracker.AnswerDialog(question, "", {"Escape"}));
  int status = -1;
  EXPECT_FALSE(tracker.process().Wait(ms(800), &status)) << "ended although cancelled";

  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"ctrl+z"});
  ASSERT_EQ(tracker.WaitForText("undone", "---", [&] { return NoteAt(tracker, 1, 1); }), "---");
  tracker.Keys({"ctrl+q"});
  ASSERT_TRUE(tracker.process().Wait(ms(5000), &status)) << "Ctrl + Q did not end the program";
  EXPECT_EQ(status, 0);
}

}  // namespace
