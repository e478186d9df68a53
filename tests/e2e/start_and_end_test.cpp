// Scenarios 1 and 7: the program comes up as a user first sees it, and the
// window manager's close request ends it.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/tracker_session.h"

namespace {

using ms = std::chrono::milliseconds;

TEST(E2eStart, WindowIsTitledSizedCentredAndShowsStandby) {
  TrackerSession tracker("start");
  ASSERT_TRUE(tracker.Start());
  const WindowInfo& w = tracker.window();
  EXPECT_EQ(w.title, "KVTR Tracker v1.230v - by Orrinval Vorlaj");
  EXPECT_EQ(w.width, 640);
  EXPECT_EQ(w.height, 475);
  X11Display& x = tracker.display();
  EXPECT_EQ(w.x, (x.screenWidth() - 640) / 2);
  EXPECT_EQ(w.y, (x.screenHeight() - 475) / 2);

  ASSERT_TRUE(tracker.Shot("fresh_screen"));
  EXPECT_EQ(tracker.Status(), "Standby...");
  // The header's first column sits half on the window background: read from
  // column 1.
  EXPECT_EQ(tracker.Text(11, -1, 42, kHeaderBar), "OS CHN1  CHN2  CHN3  CHN4  POS ## Status: ");
  for (int v = 1; v <= 4; ++v) {
    EXPECT_EQ(tracker.NoteName(2, v), "---") << "voice " << v;
    EXPECT_EQ(tracker.VolumeDigit(2, v), "0") << "voice " << v;
  }
  EXPECT_EQ(tracker.PanelLine(144), "  INSTRUMENT:01");
  EXPECT_EQ(tracker.PanelLine(168), "         WAV:01");  // clamped from 0 by its spinner
  EXPECT_EQ(tracker.PanelLine(204), "         ENV:01");
  EXPECT_EQ(tracker.Text(385, 360, 7, kPanel), " OCT:02");
  EXPECT_EQ(tracker.Text(385, 372, 7, kPanel), " SPD:04");
}

TEST(E2eEnd, CloseRequestEndsTheProcessWithStatusZeroWithinASecond) {
  TrackerSession tracker("close");
  ASSERT_TRUE(tracker.Start());
  auto sent = std::chrono::steady_clock::now();
  ASSERT_TRUE(tracker.display().SendCloseRequest(tracker.window().id));
  int status = -1;
  bool ended = tracker.process().Wait(ms(1000), &status);
  auto took = std::chrono::duration_cast<ms>(std::chrono::steady_clock::now() - sent);
  ASSERT_TRUE(ended) << "still running 1 s after WM_DELETE_WINDOW";
  EXPECT_EQ(status, 0);
  std::printf("closed after %lld ms\n", static_cast<long long>(took.count()));
  // The audio device was closed on the way out: OpenAL Soft has nothing to report.
  std::ifstream log(tracker.artifactDir() + "/tracker.log");
  std::string output((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(output.find("not closed"), std::string::npos) << output;
}

bool Ended(pid_t pid) {
  if (kill(pid, 0) != 0) return true;
  // A zombie waiting for its new parent to reap it has ended too.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

// The tracker killed outright while its file requester is open: the
// requester goes with it.
TEST(E2eEnd, ADialogOpenWhenTheTrackerEndsIsEndedWithIt) {
  TrackerSession tracker("dialog_at_exit");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"F12"});
  unsigned long dialog = tracker.WaitForDialog("Select a File from DATA/SONGS/ to Load!");
  ASSERT_NE(dialog, 0u) << "no file requester after F12";
  pid_t zenity = tracker.display().Describe(dialog).pid;
  ASSERT_GT(zenity, 0);
  kill(tracker.process().pid(), SIGKILL);  // the tracker alone, not its process group
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    ended = Ended(zenity);
    if (!ended) TrackerSession::Sleep(ms(30));
  }
  EXPECT_TRUE(ended) << "zenity (pid " << zenity << ") outlived the tracker";
  if (!ended) kill(zenity, SIGKILL);
}

}  // namespace
