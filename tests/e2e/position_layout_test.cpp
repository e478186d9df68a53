// Scenario: the position layout ("Layout KEY") with a French keyboard map on
// the display. The piano keys are the keys in the places of the German piano
// rows whatever they type; markers and digits come from what keys type.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/tracker_session.h"

namespace {

// Sets the display's keyboard map for the life of the object, then restores it.
class KeyboardMap {
 public:
  explicit KeyboardMap(const std::string& layout) {
    std::string query = RunTool({"setxkbmap", "-query"}).output;
    size_t at = query.find("layout:");
    if (at != std::string::npos) {
      size_t begin = query.find_first_not_of(' ', at + 7);
      previous_ = query.substr(begin, query.find('\n', begin) - begin);
    }
    ok_ = RunTool({"setxkbmap", layout}).status == 0;
  }
  ~KeyboardMap() { RunTool({"setxkbmap", previous_.empty() ? "us" : previous_}); }
  bool ok() const { return ok_; }

 private:
  std::string previous_;
  bool ok_ = false;
};

TEST(E2ePositionLayout, PianoKeysByPositionOnAFrenchKeyboard) {
  TrackerSession tracker("position_layout");  // chooses the display
  KeyboardMap french("fr");
  ASSERT_TRUE(french.ok()) << "setxkbmap fr failed";
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Click(530, 450);
  tracker.Click(600, 450);
  EXPECT_EQ(tracker.WaitForText("layout_key", "Layout KEY",
                                [&] { return tracker.Text(520, 440, 10, kPanel); }),
            "Layout KEY");
  tracker.Keys({"space"});
  ASSERT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");

  // On the French map "w" is typed by the key where the German "y" is (C),
  // "a" by the one where the German "q" is (C of the upper row), "eacute" by
  // the German "2" (C#). "<" types the note-off marker; "9" (with Shift on
  // this map) a volume digit.
  tracker.Keys({"w", "a", "eacute", "less", "Right", "Up", "Up", "Up", "Up", "9"});
  EXPECT_EQ(tracker.WaitForText("notes_entered", "9", [&] { return tracker.VolumeDigit(1, 1); }),
            "9");
  EXPECT_EQ(tracker.NoteName(1, 1), "C-2");
  EXPECT_EQ(tracker.NoteName(2, 1), "C-3");
  EXPECT_EQ(tracker.NoteName(3, 1), "C#3");
  EXPECT_EQ(tracker.NoteName(4, 1), "{|}");
  EXPECT_EQ(tracker.NoteName(5, 1), "---");
}

}  // namespace
