// Scenario: the window as frames drawn only where they changed left it,
// against the same state drawn whole, which the tracker does when the
// window system reports its contents lost: after the window was hidden and
// shown again, and after a dialog was closed over it.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/tracker_session.h"

namespace {

const char kLoadTitle[] = "Select a File from DATA/SONGS/ to Load!";

size_t Differences(const PixelBlock& a, const PixelBlock& b) {
  if (a.width != b.width || a.height != b.height) return a.argb.size() + b.argb.size();
  size_t n = 0;
  for (size_t i = 0; i < a.argb.size(); ++i) n += a.argb[i] != b.argb[i];
  return n;
}

// Hides and shows the window: under a bare X server its contents are gone
// and the tracker is asked to draw it again.
void Uncover(TrackerSession& tracker) {
  const std::string id = std::to_string(tracker.window().id);
  RunTool({"xdotool", "windowunmap", "--sync", id});
  RunTool({"xdotool", "windowmap", "--sync", id});
  TrackerSession::Sleep(TrackerSession::ms(500));
}

TEST(E2eRedraw, DrawnInPartsEqualsDrawnWhole) {
  TrackerSession tracker("redraw");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"space"});
  ASSERT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");
  tracker.Keys({"q", "w", "e", "5", "Tab", "r", "t", "u"});
  tracker.Keys({"space"});
  ASSERT_EQ(tracker.WaitForStatus("Standby..."), "Standby...");
  // Rows scroll and meters move, then everything comes to rest.
  tracker.Keys({"F1"});
  TrackerSession::Sleep(TrackerSession::ms(1500));
  tracker.Keys({"F1"});
  TrackerSession::Sleep(TrackerSession::ms(1500));

  ASSERT_TRUE(tracker.Shot("drawn_in_parts"));
  const PixelBlock inParts = tracker.screen();
  Uncover(tracker);
  ASSERT_TRUE(tracker.Shot("exposed"));
  EXPECT_EQ(Differences(tracker.screen(), inParts), 0u);

  // The notes are unsaved: F12 asks first (Tab Tab Return is its No), then
  // the chooser opens over the window.
  tracker.Keys({"F12"});
  const unsigned long question = tracker.WaitForDialog("KVTR");
  ASSERT_NE(question, 0u) << "no question about the unsaved changes after F12";
  ASSERT_TRUE(tracker.AnswerDialog(question, "", {"Tab", "Tab", "Return"}));
  const unsigned long chooser = tracker.WaitForDialog(kLoadTitle);
  ASSERT_NE(chooser, 0u) << "no file chooser after F12";
  ASSERT_TRUE(tracker.AnswerDialog(chooser, "", {"Escape"}));
  TrackerSession::Sleep(TrackerSession::ms(500));
  ASSERT_TRUE(tracker.Shot("dialog_closed"));
  const PixelBlock afterDialog = tracker.screen();
  Uncover(tracker);
  ASSERT_TRUE(tracker.Shot("dialog_closed_exposed"));
  EXPECT_EQ(Differences(tracker.screen(), afterDialog), 0u);
}

}  // namespace
