// The songs folder's rules for typed names, and the recovery files and
// marker of its "autosave/" subfolder, in a temporary songs folder.
#include "storage/recovery_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "storage/songs_folder.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(SongsFolder, NamesStayInsideOrAreRefused) {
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
  EXPECT_EQ(NameInsideSongsFolder(u"/music/songs/../x.dat"), u"");
  SetSongsFolderForTesting(String());
}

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
  for (const char16_t* name :
       {u"tune.dat", u"sub/my tune.dat", u"", u"(new song)", u"a@b%41.dat", u"\u00fc\u00e4.dat"}) {
    String file = RecoveryFileName(name);
    EXPECT_EQ(file.find(u'/'), String::npos) << EncodeUtf8(file);
    EXPECT_EQ(file.substr(file.size() - 4), u".dat");
    EXPECT_EQ(SongNameOfRecoveryFile(file), name) << EncodeUtf8(file);
  }
}

TEST_F(RecoveryFilesTest, NewestFirstPruneAndMarker) {
  fs::create_directories(dir.path() + "/songs");
  EXPECT_TRUE(PrepareAutosaveFolder());
  EXPECT_TRUE(PrepareAutosaveFolder()) << "already there";
  EXPECT_TRUE(RecoveryFilesNewestFirst().empty());
  for (int i = 0; i < 25; ++i) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "t@20240101-1200%02d-000.dat", i);
    dir.Write("songs/autosave/" + std::string(stamp), "VTR1");
  }
  dir.Write("songs/autosave/other.txt", "x");
  dir.Write("songs/autosave/t@20240101-120099-000.dat.saving", "x");
  std::vector<String> files = RecoveryFilesNewestFirst();
  ASSERT_EQ(files.size(), 25u);
  EXPECT_EQ(files[0], FromLatin1(Autosave("t@20240101-120024-000.dat")));
  EXPECT_EQ(files[24], FromLatin1(Autosave("t@20240101-120000-000.dat")));

  PruneRecoveryFiles(kRecoveryFilesKept);
  files = RecoveryFilesNewestFirst();
  ASSERT_EQ(files.size(), 20u);
  EXPECT_EQ(files[19], FromLatin1(Autosave("t@20240101-120005-000.dat")));
  EXPECT_TRUE(fs::exists(Autosave("other.txt")));

  EXPECT_FALSE(UnsavedMarkerExists());
  EXPECT_TRUE(SetUnsavedMarker());
  EXPECT_TRUE(UnsavedMarkerExists());
  ClearUnsavedMarker();
  EXPECT_FALSE(UnsavedMarkerExists());
}

TEST_F(RecoveryFilesTest, FilesOfTheSameMillisecondAreNewestFirstByTheirSuffix) {
  fs::create_directories(dir.path() + "/songs");
  ASSERT_TRUE(PrepareAutosaveFolder());
  for (const char* name :
       {"t@20240101-120000-000.dat", "t@20240101-120000-000-1.dat", "t@20240101-120000-000-2.dat",
        "t@20240101-120000-000-10.dat", "t@20240101-120000-001.dat"})
    dir.Write("songs/autosave/" + std::string(name), "VTR1");
  std::vector<String> files = RecoveryFilesNewestFirst();
  ASSERT_EQ(files.size(), 5u);
  const char* newestFirst[] = {"t@20240101-120000-001.dat", "t@20240101-120000-000-10.dat",
                               "t@20240101-120000-000-2.dat", "t@20240101-120000-000-1.dat",
                               "t@20240101-120000-000.dat"};
  for (size_t i = 0; i < files.size(); ++i)
    EXPECT_EQ(files[i], FromLatin1(Autosave(newestFirst[i]))) << i;
}

TEST_F(RecoveryFilesTest, AFolderThatCannotBeCreatedIsReportedInOneLine) {
  dir.Write("songs/autosave", "a file in the way");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PrepareAutosaveFolder());
  std::string complaint = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(complaint.begin(), complaint.end(), '\n'), 1);
  EXPECT_NE(complaint.find("autosave"), std::string::npos);
  EXPECT_FALSE(SetUnsavedMarker());
}

}  // namespace
