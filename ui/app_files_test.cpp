// Save (F11 / "save") and load (F12 / "load") with their status texts, the
// dialogs answered by a scripted provider, the songs folder a temporary one.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/input_device.h"
#include "song/song.h"
#include "storage/dialogs.h"
#include "storage/songs_folder.h"
#include "tests/support/temp_dir.h"
#include "ui/editor_state.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

namespace fs = std::filesystem;

// Takes the user's place at the dialogs. Calls are counted and answered at once from the fields a
// test filled in beforehand, so a test can check how often the program asked as well as what it
// did with the answer.
class ScriptedDialogs : public DialogProvider {
 public:
  String ChooseFile(const String&, const String&, bool, const String& initialPath) override {
    ++fileRequests;
    startFolder = initialPath;
    return chosenFile;
  }
  int ShowMessageBox(const String&, const String&, int) override {
    ++questions;
    return answer;
  }
  // Left empty, chosenFile acts as a cancelled file requester.
  String chosenFile, startFolder;
  int answer = kButtonOk;
  int fileRequests = 0, questions = 0;
};

class FilesTest : public TrackerTest {
 protected:
  void SetUp() override {
    TrackerTest::SetUp();
    SetDialogProvider(&dialogs);
    songs = fs::path(temp.path()) / "songs";
    fs::create_directories(songs);
    // The folder is created first because a save into a folder that does not exist fails.
    SetSongsFolderForTesting(FromLatin1(songs.string()));
  }
  void TearDown() override {
    // The provider is a member of this fixture, so it has to be detached before the fixture is
    // destroyed.
    SetDialogProvider(nullptr);
    TrackerDriver::UseOwnSongsFolder();
  }
  void Status(const char* expected) {
    app.Render();
    // Reads just as many characters as expected has; text after them goes unnoticed.
    EXPECT_EQ(app.Line(-1, 43, static_cast<int>(std::string(expected).size())), expected);
  }

  ScriptedDialogs dialogs;
  TempDir temp;
  fs::path songs;
};

TEST_F(FilesTest, SaveWithoutANameAsksForOne) {
  app.PressKey(KeyF11);
  app.Update();
  EXPECT_EQ(statusText, u"Enter a Name...");
  // No question was asked: the missing name is noticed before the confirmation.
  EXPECT_EQ(dialogs.questions, 0);
  Status("Enter a Name...");
}

TEST_F(FilesTest, DeclinedSaveWritesNothing) {
  songFileName = u"declined.dat";
  dialogs.answer = kButtonCancel;
  app.Click(460, 450);  // "save"
  app.Update();
  EXPECT_EQ(statusText, u"Save Failed...");
  EXPECT_FALSE(fs::exists(songs / "declined.dat"));
  Status("Save Failed...");
}

TEST_F(FilesTest, SaveIntoAMissingFolderFails) {
  // The default answer is OK, so the save is confirmed and fails at the writing, with a different
  // text than a declined one.
  songFileName = u"missing/song.dat";
  app.PressKey(KeyF11);
  app.Update();
  EXPECT_EQ(statusText, u"Saving Failed!");
}

TEST_F(FilesTest, SaveThenLoadBringsTheSongBack) {
  app.PressKey(KeySpace);
  app.Update();
  TypeEach("qwe");
  songFileName = u"round.dat";
  app.PressKey(KeyF11);
  app.Update();
  EXPECT_EQ(statusText, u"File Saved...");
  EXPECT_EQ(dialogs.questions, 1);
  ASSERT_TRUE(fs::exists(songs / "round.dat"));
  // The exact size also catches a file that is cut short or has grown.
  EXPECT_EQ(fs::file_size(songs / "round.dat"), 1675u);
  EXPECT_FALSE(fs::exists(std::string(KVTR_DATA_DIR) + "/songs/round.dat"));
  EXPECT_EQ(transportState, kEditing);  // saving leaves the transport alone
  Status("File Saved...");

  // Wipe the song, move away, then load it through the file requester.
  ClickUpdates(590, 346, 3);  // undo the three notes
  // Without this check the comparison after loading could pass on notes that never went away.
  ASSERT_EQ(noteTrack[1].substr(0, 3), u"...");
  // Moved off 0 so that the jump back to the start on loading can be seen.
  songPosition = 2;
  dialogs.answer = kButtonNo;  // the undone notes need not be saved first
  dialogs.chosenFile = FromLatin1((songs / "round.dat").string());
  app.Click(410, 450);  // "load"
  app.Update();
  EXPECT_EQ(dialogs.fileRequests, 1);
  // The counter runs on through the test: one question from the save, one from the load.
  EXPECT_EQ(dialogs.questions, 2);
  EXPECT_EQ(dialogs.startFolder, FromLatin1(songs.string() + "/"));
  EXPECT_EQ(statusText, u"File Loaded...");
  // The dot after the notes shows that the row behind them is still empty.
  EXPECT_EQ(noteTrack[1].substr(0, 4), u"qwe.");
  EXPECT_EQ(songPosition, 0);
  EXPECT_EQ(currentRow, 0);
  EXPECT_EQ(transportState, kEditing);
  Status("File Loaded...");
}

TEST_F(FilesTest, CancelledLoadFails) {
  app.PressKey(KeyF12);
  app.Update();
  EXPECT_EQ(dialogs.fileRequests, 1);
  EXPECT_EQ(statusText, u"Loading Failed!");
  Status("Loading Failed!");
}

TEST_F(FilesTest, SaveAndLoadOnlyInEditingAndStandby) {
  songFileName = u"playing.dat";
  app.PressKey(KeyF1);
  app.Update();
  app.PressKey(KeyF11);
  app.PressKey(KeyF12);
  app.Update();
  // Neither counter ever goes down, so a sum of 0 proves both are 0.
  EXPECT_EQ(dialogs.questions + dialogs.fileRequests, 0);
  EXPECT_EQ(statusText, u"Playing...");
}

}  // namespace
}  // namespace tracker_test
