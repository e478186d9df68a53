// The songs folder's rules for typed names, and the recovery files and
// marker of its "autosave/" subfolder, in a temporary songs folder.
#include "storage/recovery_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "storage/songs_folder.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(SongsFolder, NamesStayInsideOrAreRefused) {
  // Given without a trailing slash; the folder functions are expected to return paths that end in
  // one, so that names can be appended directly.
  SetSongsFolderForTesting(u"/music/songs");
  EXPECT_EQ(SongsFolder(), u"/music/songs/");
  EXPECT_EQ(AutosaveFolder(), u"/music/songs/autosave/");
  struct {
    const char16_t* name;
    bool inside;
  } rows[] = {
      {u"tune.dat", true},     {u"sub/tune.dat", true},     {u"sub/../tune.dat", true},
      {u"./tune.dat", true},   {u"a//b.dat", true},         {u"..x.dat", true},
      {u"../x.dat", false},    {u"../pithfont.png", false}, {u"a/../../x.dat", false},
      {u"/etc/passwd", false}, {u"sub/../../x", false},     {u"..", false},
  };
  for (auto r : rows) EXPECT_EQ(StaysInsideSongsFolder(r.name), r.inside) << EncodeUtf8(r.name);

  EXPECT_EQ(NameInsideSongsFolder(u"/music/songs/sub/a.dat"), u"sub/a.dat");
  EXPECT_EQ(NameInsideSongsFolder(u"/music/other/a.dat"), u"");
  EXPECT_EQ(NameInsideSongsFolder(u"/music/songs/"), u"");
  // Having the folder as a prefix is not enough: the ".." leads out of it again.
  EXPECT_EQ(NameInsideSongsFolder(u"/music/songs/../x.dat"), u"");
  SetSongsFolderForTesting(String());
}

// Gives each test a temporary folder and points the songs folder into it without creating "songs",
// so tests make what they need. The owner tag is file-scope state that SetUp does not reset; tests
// that depend on a tag claim one.
class RecoveryFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { SetSongsFolderForTesting(FromLatin1(dir.path() + "/songs/")); }
  void TearDown() override { SetSongsFolderForTesting(String()); }
  std::string Autosave(const std::string& name) const {
    return dir.path() + "/songs/autosave/" + name;
  }
  TempDir dir;
};

TEST_F(RecoveryFilesTest, FileNamesCarryTheSongNameBack) {
  // The names cover what could break the round trip: a slash, a space, no name, the placeholder
  // itself, the separator '@', text that looks like an escape, and non-ASCII letters. "a@b%41.dat"
  // is stored as "a%40b%2541.dat", so "%41" does not come back as "A".
  for (const char16_t* name :
       {u"tune.dat", u"sub/my tune.dat", u"", u"(new song)", u"a@b%41.dat", u"\u00fc\u00e4.dat"}) {
    String file = RecoveryFileName(name);
    // An unescaped slash would put the file in a subfolder.
    EXPECT_EQ(file.find(u'/'), String::npos) << EncodeUtf8(file);
    EXPECT_EQ(file.substr(file.size() - 4), u".dat");
    EXPECT_EQ(SongNameOfRecoveryFile(file), name) << EncodeUtf8(file);
  }
}

TEST_F(RecoveryFilesTest, NewestFirstPruneAndMarkerTouchOnlyThisTrackersFiles) {
  fs::create_directories(dir.path() + "/songs");
  EXPECT_TRUE(PrepareAutosaveFolder());
  // The second call takes the path where mkdir reports that the folder exists.
  EXPECT_TRUE(PrepareAutosaveFolder()) << "already there";
  EXPECT_TRUE(RecoveryFilesNewestFirst().empty());
  ClaimRecoveryOwner();
  const std::string own = EncodeUtf8(RecoveryOwner()) + "~";
  // Claiming a tag only names the owner; the lock file comes with the first write.
  EXPECT_FALSE(fs::exists(Autosave(EncodeUtf8(RecoveryOwner()) + ".lock"))) << "before a file";
  ASSERT_TRUE(WriteRecoveryBytes(RecoveryFileName(u"first.dat"), "VTR1"));
  // The write above set the marker; clearing it here lets the later check start without one.
  ClearUnsavedMarker();
  EXPECT_TRUE(fs::exists(Autosave(EncodeUtf8(RecoveryOwner()) + ".lock")));
  // This file carries the current time and would upset the counts and positions expected of the
  // fixed stamps below.
  for (const String& file : RecoveryFilesOf(RecoveryOwner())) fs::remove(EncodeUtf8(file));
  // Twenty-five files one second apart, from 12:00:00 to 12:00:24.
  for (int i = 0; i < 25; ++i) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "t@20240101-1200%02d-000.dat", i);
    dir.Write("songs/autosave/" + own + stamp, "VTR1");
  }
  // Another tracker's only file, older than all of this one's.
  dir.Write("songs/autosave/other~t@20230101-120000-000.dat", "VTR1");
  dir.Write("songs/autosave/other.txt", "x");
  // Its stamp is later than those of all the finished files, so it would come first if unfinished
  // writes were listed.
  dir.Write("songs/autosave/" + own + "t@20240101-120099-000.dat.saving", "x");
  std::vector<String> files = RecoveryFilesNewestFirst();
  // The 25 own files and the other tracker's one; the text file and the ".saving" file do not
  // count.
  ASSERT_EQ(files.size(), 26u);
  EXPECT_EQ(files[0], FromLatin1(Autosave(own + "t@20240101-120024-000.dat")));
  EXPECT_EQ(files[24], FromLatin1(Autosave(own + "t@20240101-120000-000.dat")));

  PruneRecoveryFiles(kRecoveryFilesKept);
  files = RecoveryFilesOf(RecoveryOwner());
  ASSERT_EQ(files.size(), 20u);
  // Keeping 20 of the seconds 24 down to 0 leaves 24 to 5, so index 19 is second 5.
  EXPECT_EQ(files[19], FromLatin1(Autosave(own + "t@20240101-120005-000.dat")));
  EXPECT_TRUE(fs::exists(Autosave("other~t@20230101-120000-000.dat")));
  EXPECT_TRUE(fs::exists(Autosave("other.txt")));

  // Another owner's marker must not make this tracker's check true.
  dir.Write("songs/autosave/other.unsaved", "");
  EXPECT_FALSE(UnsavedMarkerExists());
  EXPECT_TRUE(SetUnsavedMarker());
  EXPECT_TRUE(UnsavedMarkerExists());
  // own ends with the '~' separator, which is not part of the marker's name.
  EXPECT_TRUE(fs::exists(Autosave(own.substr(0, own.size() - 1) + ".unsaved")));
  ClearUnsavedMarker();
  EXPECT_FALSE(UnsavedMarkerExists());
  EXPECT_TRUE(fs::exists(Autosave("other.unsaved"))) << "another tracker's marker stays";
}

TEST_F(RecoveryFilesTest, OffersEndedTrackersWithChangesNewestFirstNeverRunningOnes) {
  fs::create_directories(dir.path() + "/songs/autosave");
  // The content does not matter here, since only names, locks and file times are looked at.
  const auto put = [&](const std::string& name) { dir.Write("songs/autosave/" + name, "VTR1"); };
  // "running" holds its lock (another open file, as another process would).
  put("running~a.dat@20240105-120000-000.dat");
  put("running.unsaved");
  put("running.lock");
  // flock belongs to the open file, so this descriptor blocks the code under test although both
  // are in one process. It stays open to the end of the test to keep "running" alive.
  const int runningLock = open(Autosave("running.lock").c_str(), O_RDWR);
  ASSERT_EQ(flock(runningLock, LOCK_EX | LOCK_NB), 0);
  // Two that ended with changes, one that ended without (declined earlier),
  // and the files of an older build with its marker.
  put("older~(new song)@20240102-120000-000.dat");
  put("older.unsaved");
  put("newer~b.dat@20240103-120000-000.dat");
  put("newer~b.dat@20240104-090000-000.dat");
  put("newer.unsaved");
  put("newer.lock");
  // Later than the newest file of "newer", so it would head the list if files without a marker
  // were offered.
  put("declined~c.dat@20240104-120000-000.dat");
  put("declined.lock");
  // Without a '~' the owner is the empty tag, whose marker is the fixed name on the next line.
  put("legacy.dat@20240101-120000-000.dat");
  put("unsaved-changes");
  // The empty owner is offered only when this tracker has a tag that differs from it.
  ClaimRecoveryOwner();

  std::vector<RecoveryOffer> offers = RecoveryOffers();
  // "running" is left out by its lock and "declined" by its missing marker. The rest follow their
  // newest files: 4 January, 2 January, 1 January.
  ASSERT_EQ(offers.size(), 3u);
  EXPECT_EQ(offers[0].owner, u"newer");
  ASSERT_EQ(offers[0].files.size(), 2u);
  EXPECT_EQ(offers[0].files[0], FromLatin1(Autosave("newer~b.dat@20240104-090000-000.dat")));
  EXPECT_EQ(offers[1].owner, u"older");
  EXPECT_EQ(offers[2].owner, u"");
  EXPECT_EQ(SongNameOfRecoveryFile(u"older~(new song)@20240102-120000-000.dat"), u"");
  EXPECT_EQ(SongNameOfRecoveryFile(u"legacy.dat@20240101-120000-000.dat"), u"legacy.dat");
  EXPECT_EQ(TimeOfRecoveryFile(u"newer~b.dat@20240104-090000-000.dat"), u"2024-01-04 09:00");
  // While offered, their locks are held: a tracker starting now skips them.
  const int newerLock = open(Autosave("newer.lock").c_str(), O_RDWR);
  EXPECT_NE(flock(newerLock, LOCK_EX | LOCK_NB), 0);
  ReleaseRecoveryOffers();
  // The same descriptor succeeds now, which shows that only the offer was holding the lock.
  EXPECT_EQ(flock(newerLock, LOCK_EX | LOCK_NB), 0);
  // Left open, it would make "newer" look like a running tracker in the removal below, and its old
  // files would stay.
  close(newerLock);

  // Removes the markers only; the files remain for the age check further down.
  for (const RecoveryOffer& offer : offers) ForgetRecoveryOffer(offer.owner);
  // The marker of "running" is still there, so its held lock alone keeps it out.
  EXPECT_TRUE(RecoveryOffers().empty());
  EXPECT_FALSE(fs::exists(Autosave("unsaved-changes")));
  EXPECT_TRUE(fs::exists(Autosave("running.unsaved")));

  // A week later the ended trackers' files go; the running one's stay.
  const auto weekAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 8);
  // Eight days is past the limit of seven. The running tracker's files are dated back too, so it
  // is not their age that saves them.
  for (const auto& entry : fs::directory_iterator(dir.path() + "/songs/autosave"))
    fs::last_write_time(entry.path(), weekAgo);
  // Put after the dating back, so its modification time is now. It also keeps "newer.lock", while
  // the two older files of that owner go.
  put("newer~b.dat@20240106-120000-000.dat");  // written lately: stays
  RemoveOldRecoveryFiles();
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path() + "/songs/autosave"))
    left.push_back(entry.path().filename().string());
  // A directory is listed in no particular order, so both lists are sorted before comparing.
  std::sort(left.begin(), left.end());
  // This tracker wrote no file: it has no lock file either.
  std::vector<std::string> expected = {"newer.lock", "newer~b.dat@20240106-120000-000.dat",
                                       "running.lock", "running.unsaved",
                                       "running~a.dat@20240105-120000-000.dat"};
  // "older.lock", which RecoveryOffers created when it took the lock, and "declined.lock" must
  // both be gone, as their owners have no files left.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  close(runningLock);
}

TEST_F(RecoveryFilesTest, FilesOfTheSameMillisecondAreNewestFirstByTheirSuffix) {
  fs::create_directories(dir.path() + "/songs");
  ASSERT_TRUE(PrepareAutosaveFolder());
  for (const char* name :
       {"t@20240101-120000-000.dat", "t@20240101-120000-000-1.dat", "t@20240101-120000-000-2.dat",
        "t@20240101-120000-000-10.dat", "t@20240101-120000-001.dat"})
    dir.Write("songs/autosave/" + std::string(name), "VTR1");
  // Compared as plain text, "-2" would rank above "-10", and the name without a suffix above "-1",
  // because '.' sorts after '-'. The numeric suffix gives 10, 2, 1, 0 instead.
  std::vector<String> files = RecoveryFilesNewestFirst();
  ASSERT_EQ(files.size(), 5u);
  const char* newestFirst[] = {"t@20240101-120000-001.dat", "t@20240101-120000-000-10.dat",
                               "t@20240101-120000-000-2.dat", "t@20240101-120000-000-1.dat",
                               "t@20240101-120000-000.dat"};
  // The file of millisecond 001 comes before all of millisecond 000, since the suffix counts only
  // between equal stamps.
  for (size_t i = 0; i < files.size(); ++i)
    EXPECT_EQ(files[i], FromLatin1(Autosave(newestFirst[i]))) << i;
}

TEST_F(RecoveryFilesTest, AFolderThatCannotBeCreatedIsReportedInOneLine) {
  // mkdir then reports that the name exists, and only the check for a real folder can tell that it
  // is unusable.
  dir.Write("songs/autosave", "a file in the way");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PrepareAutosaveFolder());
  std::string complaint = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(complaint.begin(), complaint.end(), '\n'), 1);
  EXPECT_NE(complaint.find("autosave"), std::string::npos);
  // Fails whether or not a tag was claimed earlier in the process: without one it returns false at
  // once, and with one the marker cannot be opened below a plain file.
  EXPECT_FALSE(SetUnsavedMarker());
}

}  // namespace
