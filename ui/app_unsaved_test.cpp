// Unsaved changes: what counts as one, the question before closing or
// loading over them, F11 without a name, autosave into the songs folder's
// "autosave/" subfolder, the recovery offer at start and the recovery file
// of a stop signal. Dialogs are answered by a scripted provider; the songs
// folder is a temporary one.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <functional>
#include <vector>

#include "shell/app.h"
#include "shell/game.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "song/song_text.h"
#include "storage/dialogs.h"
#include "storage/recovery_files.h"
#include "storage/songs_folder.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "ui/autosave.h"
#include "ui/editor_state.h"
#include "ui/testing/tracker_fixture.h"
#include "ui/unsaved_changes.h"

namespace tracker_test {
namespace {

namespace fs = std::filesystem;

// Answers in order; when they run out, every box is closed and every
// requester cancelled.
class QueuedDialogs : public DialogProvider {
 public:
  String ChooseFile(const String& title, const String&, bool save,
                    const String& initialPath) override {
    requests.push_back(EncodeUtf8(title) + (save ? "|save|" : "|open|") + EncodeUtf8(initialPath));
    return Next(paths, String());
  }
  int ShowMessageBox(const String& title, const String& text, int type) override {
    questions.push_back(EncodeUtf8(title + u"|" + text));
    types.push_back(type);
    return Next(buttons, static_cast<int>(kButtonNone));
  }
  template <typename T>
  static T Next(std::deque<T>& queue, T none) {
    if (queue.empty()) return none;
    T next = queue.front();
    queue.pop_front();
    return next;
  }
  std::deque<int> buttons;
  std::deque<String> paths;
  std::vector<std::string> questions, requests;
  std::vector<int> types;
};

class UnsavedTest : public TrackerTest {
 protected:
  void SetUp() override {
    setenv("KVTR_AUTOSAVE_SECONDS", "1", 1);  // autosave every 51 updates
    TrackerTest::SetUp();                     // starts the tracker the first time
    songs = temp.path() + "/songs/";
    fs::create_directories(songs);
    SetSongsFolderForTesting(FromLatin1(songs));
    SetDialogProvider(&dialogs);
  }
  void TearDown() override {
    unsetenv("KVTR_AUTOSAVE_SECONDS");
    SetDialogProvider(nullptr);
    TrackerDriver::UseOwnSongsFolder();
  }

  void Press(int key) {
    app.PressKey(key);
    app.Update();
  }
  // Editing, then one note typed per character.
  void EnterNotes(const std::string& notes) {
    if (transportState != kEditing) Press(KeySpace);
    TypeEach(notes);
  }
  void Close() {
    app.KeyDown(KeyCodeClose);  // the gate ends the process when nothing is unsaved
    app.KeyUp(KeyCodeClose);
  }
  std::vector<std::string> RecoveryFiles() const {
    std::vector<std::string> names;
    for (const String& path : RecoveryFilesNewestFirst()) names.push_back(EncodeUtf8(path));
    return names;
  }
  bool Marked() const { return UnsavedMarkerExists(); }

  TempDir temp;
  std::string songs;
  QueuedDialogs dialogs;
};

TEST_F(UnsavedTest, EveryStoredFieldCountsButBrowsingAndTransportDoNot) {
  struct {
    const char* what;
    std::function<void()> act;
    bool unsaved;
  } rows[] = {
      {"nothing", [] {}, false},
      {"a note", [this] { EnterNotes("q"); }, true},
      {"an order entry", [this] { ClickUpdates(409, 20, 1); }, true},
      {"the length", [this] { ClickUpdates(497, 392, 1); }, true},
      {"the speed", [this] { ClickUpdates(497, 380, 1); }, true},
      {"a waveform", [this] { ClickUpdates(585, 176, 1); }, true},
      {"a description",
       [this] {
         ClickUpdates(500, 130, 1);
         TypeEach("a");
       },
       true},
      // Each instrument shown for the first time gets WAV and ENV 1 from the
      // panel's clamps: no change of the person's.
      {"browsing instruments", [this] { ClickUpdates(585, 152, 4); }, false},
      {"cursor keys", [this] { Press(KeyDown); }, false},
      {"play and stop",
       [this] {
         Press(KeyF1);
         app.Update(20);
         Press(KeyF1);
       },
       false},
      {"the file name",
       [this] {
         ClickUpdates(200, 450, 1);
         TypeEach("x");
       },
       false},
      {"the keyboard layout", [this] { ClickUpdates(530, 450, 1); }, false},
  };
  for (auto& r : rows) {
    app.Reset();
    app.Update();
    r.act();
    app.Update();
    EXPECT_EQ(SongHasUnsavedChanges(), r.unsaved) << r.what;
  }
}

TEST_F(UnsavedTest, CloseQuestionCancelledOrClosedKeepsWorking) {
  EnterNotes("qw");
  for (int answer : {static_cast<int>(kButtonCancel), static_cast<int>(kButtonNone)}) {
    dialogs.buttons = {answer};
    Close();
    app.Update();
    EXPECT_EQ(noteTrack[1].substr(0, 3), u"qw.");
  }
  songFileName = u"tune.dat";
  Close();
  app.Update();
  EXPECT_EQ(dialogs.questions,
            (std::vector<std::string>{"KVTR|Save changes to the new song before closing?",
                                      "KVTR|Save changes to the new song before closing?",
                                      "KVTR|Save changes to tune.dat before closing?"}));
  EXPECT_EQ(dialogs.types.back(), kMessageYesNoCancel);
  EXPECT_TRUE(SongHasUnsavedChanges());
}

TEST_F(UnsavedTest, CloseQuestionAnsweredYesStaysWhenSavingFails) {
  EnterNotes("q");
  // No name: the save requester opens in the songs folder; cancelled.
  dialogs.buttons = {kButtonYes};
  Close();
  app.Update();
  EXPECT_EQ(dialogs.requests,
            std::vector<std::string>{"Save the Song in DATA/SONGS/ as...|save|" + songs});
  EXPECT_EQ(statusText, u"Save Failed...");
  // A name that cannot be written: the failure is shown, nothing closes.
  songFileName = u"no/such/folder.dat";
  dialogs.buttons = {kButtonYes};
  Close();
  app.Update();
  EXPECT_EQ(statusText, u"Saving Failed!");
  // No overwrite question after Yes; the error message names file and reason.
  ASSERT_EQ(dialogs.questions.size(), 3u);
  EXPECT_EQ(dialogs.questions[2],
            "KVTR|Cannot save " + songs + "no/such/folder.dat: No such file or directory");
  EXPECT_TRUE(SongHasUnsavedChanges());
}

TEST_F(UnsavedTest, NothingUnsavedLetsTheWindowCloseAtOnce) {
  EXPECT_TRUE(appInstance->QuitRequested());
  EnterNotes("q");
  songFileName = u"kept.dat";
  dialogs.buttons = {kButtonOk};
  Press(KeyF11);
  ASSERT_EQ(statusText, u"File Saved...");
  EXPECT_TRUE(appInstance->QuitRequested());
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(UnsavedTest, LoadingOverUnsavedChangesAsksFirst) {
  {  // a song to load
    EnterNotes("e");
    songFileName = u"other.dat";
    dialogs.buttons = {kButtonOk};
    Press(KeyF11);
    ASSERT_EQ(statusText, u"File Saved...");
  }
  app.Reset();
  EnterNotes("q");
  dialogs.questions.clear();

  dialogs.buttons = {kButtonCancel};
  Press(KeyF12);
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_EQ(noteTrack[1][0], u'q');
  EXPECT_EQ(dialogs.questions.back(),
            "KVTR|Save changes to the new song before loading another song?");

  // Yes without a name: saved under the name chosen, then the load requester.
  dialogs.buttons = {kButtonYes};
  dialogs.paths = {FromLatin1(songs + "first.dat"), FromLatin1(songs + "other.dat")};
  Press(KeyF12);
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(dialogs.requests[0].substr(0, 5), "Save ");
  EXPECT_EQ(dialogs.requests[1].substr(0, 7), "Select ");
  EXPECT_EQ(dialogs.questions.size(), 2u);
  EXPECT_EQ(TempDir::Read(songs + "first.dat").substr(7, 1), "q");
  EXPECT_EQ(statusText, u"File Loaded...");
  EXPECT_EQ(noteTrack[1][0], u'e');
  EXPECT_EQ(songFileName, u"other.dat");
  app.Update();
  EXPECT_FALSE(SongHasUnsavedChanges());

  // No: loads at once, and the given-up changes are not offered at the next start.
  EnterNotes("w");
  app.Update(51);
  FinishAutosave();
  ASSERT_TRUE(Marked());
  dialogs.buttons = {kButtonNo};
  dialogs.paths = {FromLatin1(songs + "first.dat")};
  Press(KeyF12);
  EXPECT_EQ(statusText, u"File Loaded...");
  EXPECT_FALSE(Marked());
  EXPECT_EQ(noteTrack[1][0], u'q');
  EXPECT_EQ(songFileName, u"first.dat");
}

TEST_F(UnsavedTest, F11WithoutANameStartsTypingIntoTheNameField) {
  EnterNotes("q");
  Press(KeyF11);
  EXPECT_EQ(statusText, u"Enter a Name...");
  TypeEach("mytune");
  Press(KeyEnter);
  EXPECT_EQ(songFileName, u"mytune");
  dialogs.buttons = {kButtonOk};
  Press(KeyF11);
  EXPECT_EQ(statusText, u"File Saved...");
  EXPECT_EQ(songFileName, u"mytune.dat");
  EXPECT_TRUE(fs::exists(songs + "mytune.dat"));
  EXPECT_FALSE(SongHasUnsavedChanges());
}

TEST_F(UnsavedTest, AutosaveWritesChangedSongsOnlyAndKeepsTheNewestTwenty) {
  app.Update(60);
  FinishAutosave();
  EXPECT_TRUE(RecoveryFiles().empty()) << "nothing unsaved, nothing written";
  EnterNotes("q");
  songFileName = u"sub/my tune.dat";
  app.Update(51);
  FinishAutosave();
  std::vector<std::string> files = RecoveryFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(TempDir::Read(files[0]), EncodeUtf8(BuildSongText()));
  EXPECT_EQ(SongNameOfRecoveryFile(FromLatin1(fs::path(files[0]).filename().string())),
            u"sub/my tune.dat");
  EXPECT_TRUE(Marked());
  app.Update(51);
  FinishAutosave();
  EXPECT_EQ(RecoveryFiles().size(), 1u) << "unchanged since the last one";

  for (int i = 0; i < 24; ++i) {
    TypeEach("w");
    app.Update(51);
    FinishAutosave();
  }
  files = RecoveryFiles();
  EXPECT_EQ(files.size(), static_cast<size_t>(kRecoveryFilesKept));
  EXPECT_EQ(TempDir::Read(files[0]), EncodeUtf8(BuildSongText()));
  for (auto& entry : fs::directory_iterator(songs + "autosave"))
    EXPECT_EQ(entry.path().string().find(".saving"), std::string::npos);

  // Saving ends the need for recovery; the files stay.
  fs::create_directories(songs + "sub");
  dialogs.buttons = {kButtonOk};
  Press(KeyF11);
  ASSERT_EQ(statusText, u"File Saved...");
  EXPECT_FALSE(Marked());
  EXPECT_EQ(RecoveryFiles().size(), static_cast<size_t>(kRecoveryFilesKept));
}

// A failing autosave says so once ("Autosave failed!" and a message with the
// reason) and goes on trying; after a success the next failure says so again.
TEST_F(UnsavedTest, AutosaveThatCannotWriteSaysSoOnceAndTriesAgain) {
  struct {
    const char* what;
    std::function<std::function<void()>()> block;  // returns the undo
  } rows[] = {
      {"a full disk",
       [] {
         auto limit = std::make_shared<FileSizeLimit>(1000);  // the song takes 1675 bytes
         return [limit]() mutable { limit.reset(); };
       }},
      {"a read-only songs folder",
       [this] {
         fs::permissions(songs, fs::perms::owner_all, fs::perm_options::remove);
         fs::permissions(songs, fs::perms::owner_read | fs::perms::owner_exec,
                         fs::perm_options::add);
         // The superuser writes into read-only folders: a full disk then.
         auto limit = std::make_shared<FileSizeLimit>(geteuid() == 0 ? 1000 : RLIM_INFINITY);
         return [this, limit]() mutable {
           limit.reset();
           fs::permissions(songs, fs::perms::owner_all, fs::perm_options::add);
         };
       }},
      {"a file where the autosave folder belongs",
       [this] {
         fs::remove_all(songs + "autosave");
         std::FILE* f = std::fopen((songs + "autosave").c_str(), "w");
         if (f) std::fclose(f);
         return [this] { fs::remove(songs + "autosave"); };
       }},
  };
  for (auto& r : rows) {
    app.Reset();
    EnterNotes("q");  // still editing: playing would put "Playing..." back at once
    auto undo = r.block();
    dialogs.questions.clear();
    testing::internal::CaptureStderr();
    app.Update(51);
    FinishAutosave();
    std::string complaint = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(complaint.begin(), complaint.end(), '\n'), 1) << r.what << complaint;
    EXPECT_EQ(transportState, kEditing) << r.what;
    EXPECT_EQ(statusText, u"Autosave failed!") << r.what;
    ASSERT_EQ(dialogs.questions.size(), 1u) << r.what;
    EXPECT_EQ(dialogs.questions[0].rfind("KVTR|Autosave failed: cannot write " + songs, 0), 0u)
        << dialogs.questions[0];
    EXPECT_EQ(dialogs.types[0], kMessageOk | kMessageError);
    EXPECT_EQ(noteTrack[1][0], u'q') << r.what;
    EXPECT_FALSE(Marked()) << r.what;
    // Failing again: no second message.
    testing::internal::CaptureStderr();
    app.Update(51);
    FinishAutosave();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(dialogs.questions.size(), 1u) << r.what;
    undo();
    app.Update(51);
    FinishAutosave();
    EXPECT_EQ(RecoveryFiles().size(), 1u) << r.what << ": the next attempt writes";
    fs::remove_all(songs + "autosave");
  }
}

TEST_F(UnsavedTest, RecoveryIsOfferedAtStartAndRestoresTheNewestReadableFile) {
  EnterNotes("qwe");
  songFileName = u"tune.dat";
  app.Update(51);
  FinishAutosave();
  ASSERT_EQ(RecoveryFiles().size(), 1u);
  // A newer file cut short (power lost while writing): skipped.
  std::string cut = EncodeUtf8(BuildSongText()).substr(0, 900);
  {
    const std::string owner = EncodeUtf8(RecoveryOwner());
    std::FILE* f = std::fopen(
        (songs + "autosave/" + owner + "~tune.dat@99999999-999999-999.dat").c_str(), "w");
    ASSERT_TRUE(f);
    std::fwrite(cut.data(), 1, cut.size(), f);
    std::fclose(f);
  }

  dialogs.buttons = {kButtonOk};
  testing::internal::CaptureStderr();
  app.Reset();
  std::string complaint = testing::internal::GetCapturedStderr();
  EXPECT_NE(complaint.find("skipped"), std::string::npos);
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions.back().substr(0, 50),
            "KVTR|KVTR ended with unsaved changes to tune.dat (");
  EXPECT_EQ(dialogs.types.back(), kMessageOkCancel);
  EXPECT_EQ(noteTrack[1].substr(0, 4), u"qwe.");
  EXPECT_EQ(songFileName, u"tune.dat");
  EXPECT_EQ(statusText, u"Recovered...");
  app.Update();
  EXPECT_TRUE(SongHasUnsavedChanges());
  EXPECT_TRUE(Marked()) << "still unsaved: offered again if this run is lost too";

  // Cancel: a new song, the files stay, and the question is not asked again.
  size_t asked = dialogs.questions.size();
  dialogs.buttons = {kButtonCancel};
  app.Reset();
  EXPECT_EQ(dialogs.questions.size(), asked + 1);
  EXPECT_EQ(noteTrack[1][0], u'.');
  EXPECT_EQ(statusText, u"Standby...");
  EXPECT_FALSE(Marked());
  EXPECT_EQ(RecoveryFiles().size(), 3u) << "the files stay for a week";
  app.Reset();
  EXPECT_EQ(dialogs.questions.size(), asked + 1);
}

TEST_F(UnsavedTest, StopSignalWritesARecoveryFileOnlyForUnsavedChanges) {
  appInstance->Stopping();
  EXPECT_TRUE(RecoveryFiles().empty());
  EXPECT_FALSE(Marked());
  EnterNotes("z");
  appInstance->Stopping();
  std::vector<std::string> files = RecoveryFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(TempDir::Read(files[0]), EncodeUtf8(BuildSongText()));
  EXPECT_TRUE(Marked());
}

}  // namespace
}  // namespace tracker_test
