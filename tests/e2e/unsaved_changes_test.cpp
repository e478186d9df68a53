// Never losing a song: the question when the window is closed over unsaved
// changes (answered in the real dialog), the recovery file of a stop signal,
// a kill after an autosave and a crash, the offer to restore at the next
// start, and a name typed without extension after F11.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "tests/e2e/tracker_session.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using ms = std::chrono::milliseconds;

// WaitForDialog gets this text for the close question and for the recovery offer alike, so a match
// alone does not tell the two apart; the point a scenario has reached does.
constexpr char kQuestion[] = "KVTR";
// Keys for AnswerDialog: Return takes the button focused when the dialog opens, two Tabs move on
// to No before the Return, and Escape cancels.
const std::vector<std::string> kYes = {"Return"}, kNo = {"Tab", "Tab", "Return"},
                               kCancel = {"Escape"};

// Lists the ".dat" files in the autosave directory, in no particular order. A directory that does
// not exist gives an empty list: the error code takes the place of an exception and ends the loop.
std::vector<std::string> RecoveryFiles() {
  std::vector<std::string> files;
  std::error_code ignored;
  for (fs::directory_iterator it(TrackerSession::AutosaveDir(), ignored), end;
       !ignored && it != end; it.increment(ignored))
    if (it->path().extension() == ".dat") files.push_back(it->path().string());
  return files;
}

// The recovery files a scenario leaves would be offered to the next person
// who starts build/kvtr: gone when the scenario ends.
struct RecoveryCleanup {
  // Runs after an early return from a failed ASSERT too. Each scenario declares it before its
  // sessions, so it is destroyed after them and no tracker of the scenario is left to write a file
  // into the removed directory.
  ~RecoveryCleanup() {
    std::error_code ignored;
    fs::remove_all(TrackerSession::AutosaveDir(), ignored);
  }
};

// Any tracker's marker of unsaved changes ("<owner>.unsaved").
bool Marked() {
  // A missing directory counts as unmarked, as in RecoveryFiles.
  std::error_code ignored;
  for (fs::directory_iterator it(TrackerSession::AutosaveDir(), ignored), end;
       !ignored && it != end; it.increment(ignored))
    if (it->path().extension() == ".unsaved") return true;
  return false;
}

// Editing, a C-3 typed on line 1 of voice 1, back to Standby.
bool TypeANote(TrackerSession& tracker) {
  // Keys reach only the focused window, so the focus comes first. The note key waits for the
  // editing status, because the tracker must be in that mode when it arrives. The result is true
  // only once the pattern shows the note.
  if (!tracker.FocusTracker()) return false;
  tracker.Keys({"space"});
  if (tracker.WaitForStatus("Editing...") != "Editing...") return false;
  tracker.Keys({"q"});
  return tracker.WaitForText("note", "C-3", [&] { return tracker.NoteName(1, 1); }) == "C-3";
}

// True when the process has ended within the time. While it still runs the result is false and
// *status keeps the caller's value.
bool Ends(TrackerSession& tracker, ms within, int* status) {
  return tracker.process().Wait(within, status);
}

// Gives the id of the dialog that answers the close request, or 0 when the request could not be
// sent or no dialog came up, so callers check for 0 before answering.
unsigned long CloseAndWaitForQuestion(TrackerSession& tracker) {
  if (!tracker.display().SendCloseRequest(tracker.window().id)) return 0;
  return tracker.WaitForDialog(kQuestion);
}

// One session goes through two answers: after Cancel the note must still be there and a second
// close must ask again; after No the process must exit with 0 and leave no marker.
TEST(E2eUnsaved, ClosingOverAnEditAsksCancelKeepsWorkingNoEnds) {
  RecoveryCleanup cleanup;
  TrackerSession tracker("close_question");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(TypeANote(tracker));

  unsigned long question = CloseAndWaitForQuestion(tracker);
  ASSERT_NE(question, 0u) << "no question after the close request";
  ASSERT_TRUE(tracker.AnswerDialog(question, "", kCancel));
  int status = -1;
  // Here the timeout is the expected result, so a passing run spends the whole 800 ms at this
  // line.
  EXPECT_FALSE(Ends(tracker, ms(800), &status)) << "ended although the question was cancelled";
  ASSERT_TRUE(tracker.Shot("after_cancel"));
  EXPECT_EQ(tracker.NoteName(1, 1), "C-3");

  question = CloseAndWaitForQuestion(tracker);
  ASSERT_NE(question, 0u) << "no question after the second close request";
  ASSERT_TRUE(tracker.AnswerDialog(question, "", kNo));
  ASSERT_TRUE(Ends(tracker, ms(3000), &status)) << "still running after No";
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(Marked());
}

TEST(E2eUnsaved, ClosingAnsweredYesSavesAndEnds) {
  RecoveryCleanup cleanup;
  // The process id keeps test programs that run side by side from sharing a song file. Removing
  // the path first means that a file found there later was written by this run.
  std::string name = "e2e_close_" + std::to_string(getpid());
  std::string path = TrackerSession::SongsDir() + "/" + name + ".dat";
  std::error_code ignored;
  fs::remove(path, ignored);
  {
    TrackerSession tracker("close_yes");
    ASSERT_TRUE(tracker.Start());
    ASSERT_TRUE(TypeANote(tracker));
    // F11 without a name starts typing into the name field.
    tracker.Keys({"F11"});
    ASSERT_EQ(tracker.WaitForStatus("Enter a Name..."), "Enter a Name...");
    tracker.TypeText(name);
    tracker.Keys({"Return"});
    // The name has to stand in its field before the close request, since Yes is expected to save
    // under it without a further question.
    ASSERT_EQ(
        tracker.WaitForText(
            "name", name,
            [&] { return tracker.Text(11, 441, static_cast<int>(name.size()), kPatternArea); }),
        name);

    unsigned long question = CloseAndWaitForQuestion(tracker);
    ASSERT_NE(question, 0u) << "no question after the close request";
    ASSERT_TRUE(tracker.AnswerDialog(question, "", kYes));
    int status = -1;
    ASSERT_TRUE(Ends(tracker, ms(3000), &status)) << "still running after Yes";
    EXPECT_EQ(status, 0);
  }
  std::string saved = TempDir::Read(path);
  // Removed before the checks, so that a failing one leaves no song behind in the songs directory.
  fs::remove(path, ignored);
  // An ASSERT, because the next line indexes into the string. Byte 7 holds the key that was typed,
  // 'q', not the note name "C-3" shown on the screen.
  ASSERT_EQ(saved.size(), 1675u) << "saved as " << name << ".dat";
  EXPECT_EQ(saved[7], 'q');
}

// The first session leaves the recovery file and the second one finds it. The cleanup object spans
// both, as removing the directory in between would take away what is to be offered.
TEST(E2eUnsaved, StopSignalKeepsTheEditAndTheNextStartRestoresIt) {
  RecoveryCleanup cleanup;
  {
    TrackerSession tracker("stop_signal");
    ASSERT_TRUE(tracker.Start());
    ASSERT_TRUE(TypeANote(tracker));
    kill(tracker.process().pid(), SIGTERM);
    int status = -1;
    ASSERT_TRUE(Ends(tracker, ms(3000), &status)) << "still running after SIGTERM";
    // Status 0 means the tracker handled the signal and exited normally; ended by SIGTERM (15)
    // itself it would report 128 + 15 = 143.
    EXPECT_EQ(status, 0);
    std::vector<std::string> files = RecoveryFiles();
    ASSERT_EQ(files.size(), 1u);
    // Compares the first eight bytes. The last of them, at index 7, is the typed key, the same
    // place the saved song is checked at.
    EXPECT_EQ(TempDir::Read(files[0]).substr(0, 8), std::string("VTR1\x01\x04\x01q", 8));
    EXPECT_TRUE(Marked());
  }
  TrackerSession again("stop_signal_restore", true);
  ASSERT_TRUE(again.Start({}, ""));
  unsigned long offer = again.WaitForDialog(kQuestion, ms(10000));
  ASSERT_NE(offer, 0u) << "no recovery offer at start";
  ASSERT_TRUE(again.AnswerDialog(offer, "", kYes));
  ASSERT_EQ(again.WaitForStatus("Recovered...", ms(8000)), "Recovered...");
  ASSERT_TRUE(again.FocusTracker());
  again.Keys({"Down"});  // the cursor off line 1
  EXPECT_EQ(again.WaitForText("restored", "C-3", [&] { return again.NoteName(1, 1); }), "C-3");
  // Still unsaved: closing asks again.
  ASSERT_NE(CloseAndWaitForQuestion(again), 0u);
}

// The signal arrives while the tracker waits for an answer. It must end all the same, take its
// dialog along and still write exactly one recovery file.
TEST(E2eUnsaved, StopSignalWhileTheQuestionIsOpenStillKeepsTheEdit) {
  RecoveryCleanup cleanup;
  TrackerSession tracker("stop_in_dialog");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(TypeANote(tracker));
  unsigned long question = CloseAndWaitForQuestion(tracker);
  ASSERT_NE(question, 0u);
  kill(tracker.process().pid(), SIGTERM);
  int status = -1;
  ASSERT_TRUE(Ends(tracker, ms(3000), &status)) << "a dialog kept the tracker from ending";
  EXPECT_EQ(status, 0);
  // Checked apart from the process: its exit alone does not show that the dialog's window has
  // gone.
  EXPECT_TRUE(tracker.DialogGone(question, ms(2000)));
  EXPECT_EQ(RecoveryFiles().size(), 1u);
  EXPECT_TRUE(Marked());
}

TEST(E2eUnsaved, KilledAfterAnAutosaveTheNextStartOffersItCancelKeepsTheFiles) {
  RecoveryCleanup cleanup;
  {
    TrackerSession tracker("autosave_kill");
    // Set before Start(), since a process receives its environment when it is started.
    tracker.SetEnvironment("KVTR_AUTOSAVE_SECONDS", "1");
    ASSERT_TRUE(tracker.Start());
    ASSERT_TRUE(TypeANote(tracker));
    // Polls every 100 ms for the first autosave; with an interval of 1 s the limit of 10 s leaves
    // ample room on a slow machine.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (RecoveryFiles().empty() && std::chrono::steady_clock::now() < end)
      TrackerSession::Sleep(ms(100));
    ASSERT_EQ(RecoveryFiles().size(), 1u) << "no autosave within 10 s";
    // SIGKILL cannot be caught, so the file offered at the next start can only come from the
    // autosave.
    tracker.process().Kill();
  }
  TrackerSession again("autosave_offer", true);
  ASSERT_TRUE(again.Start({}, ""));
  unsigned long offer = again.WaitForDialog(kQuestion, ms(10000));
  ASSERT_NE(offer, 0u) << "no recovery offer after kill -9";
  ASSERT_TRUE(again.AnswerDialog(offer, "", kCancel));
  ASSERT_EQ(again.WaitForStatus("Standby...", ms(8000)), "Standby...");
  // Line 1 is empty: its first character lies under the pattern cursor.
  EXPECT_EQ(again.NoteName(1, 1).substr(1), "--");
  // Cancelling the offer restores nothing and clears the marker, yet the recovery file stays on
  // disk.
  EXPECT_FALSE(Marked());
  EXPECT_EQ(RecoveryFiles().size(), 1u);
}

TEST(E2eUnsaved, ACrashWritesARecoveryFile) {
  RecoveryCleanup cleanup;
  TrackerSession tracker("crash");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(TypeANote(tracker));
  kill(tracker.process().pid(), SIGSEGV);
  int status = 0;
  ASSERT_TRUE(Ends(tracker, ms(6000), &status)) << "still running after SIGSEGV";
  // The tracker has to write its file and then still die from the signal: 128 + 11 = 139 on Linux,
  // where an orderly exit would give 0.
  EXPECT_EQ(status, 128 + SIGSEGV) << "not ended by the signal itself";
  std::vector<std::string> files = RecoveryFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(TempDir::Read(files[0])[7], 'q');
  EXPECT_TRUE(Marked());
}

TEST(E2eUnsaved, ANameWithoutExtensionIsSavedAsDatAndLoadsThroughTheChooser) {
  RecoveryCleanup cleanup;
  std::string name = "e2e_mytune_" + std::to_string(getpid());
  std::string path = TrackerSession::SongsDir() + "/" + name + ".dat";
  std::error_code ignored;
  fs::remove(path, ignored);
  TrackerSession tracker("extension");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(tracker.FocusTracker());
  // The click lands in the name line, whose text is read from (11, 441) further down, so the typed
  // characters go into the name.
  tracker.Click(100, 450);
  tracker.TypeText(name);
  tracker.Keys({"Return", "F11"});
  unsigned long question = tracker.WaitForDialog("File Operation");
  ASSERT_NE(question, 0u);
  ASSERT_TRUE(tracker.AnswerDialog(question, "", {"Return"}));
  EXPECT_EQ(tracker.WaitForStatus("File Saved..."), "File Saved...");
  EXPECT_TRUE(fs::exists(path));
  // Read until the question box closing over the name line has been repainted.
  EXPECT_EQ(
      tracker.WaitForText(
          "name", name + ".dat",
          [&] { return tracker.Text(11, 441, static_cast<int>(name.size()) + 4, kPatternArea); }),
      name + ".dat");

  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"F12"});  // nothing unsaved: straight to the chooser
  unsigned long chooser = tracker.WaitForDialog("Select a File from DATA/SONGS/ to Load!");
  ASSERT_NE(chooser, 0u);
  // The chooser gets the full path as text, then Return, so the result does not depend on which
  // entry it has selected.
  ASSERT_TRUE(tracker.AnswerDialog(chooser, path, {"Return"}));
  EXPECT_EQ(tracker.WaitForStatus("File Loaded..."), "File Loaded...");
  fs::remove(path, ignored);
}

}  // namespace
