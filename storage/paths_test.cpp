/*
 * Checks how names become virtual paths, how those become native ones, and where the data folder
 * is found. Most cases pretend that the program lies elsewhere through
 * SetExecutablePathForTesting, with temporary folders where the disk matters. That setting and the
 * cached folders outlive a single test, so the fixture resets them after each one.
 */
#include "storage/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "storage/songs_folder.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(MakeDataPath, BareNamesBecomeDataPaths) {
  // The near misses matter here: a colon without a slash, or one after the first folder, does not
  // make a scheme, while a drive such as "C:/" does.
  struct {
    const char16_t* in;
    const char16_t* out;
  } rows[] = {
      {u"button1.png", u"tamarind://data/button1.png"},
      {u"songs/a", u"tamarind://data/songs/a"},
      {u"dir/x:/a.png", u"tamarind://data/dir/x:/a.png"},
      {u"C:a.png", u"tamarind://data/C:a.png"},
      {u"", u"tamarind://data/"},
      {u"./a.png", u"./a.png"},
      {u"/a.png", u"/a.png"},
      {u"tamarind://data/a.png", u"tamarind://data/a.png"},
      {u"C:/a.png", u"C:/a.png"},
  };
  for (auto r : rows) EXPECT_EQ(MakeDataPath(r.in), r.out) << EncodeUtf8(r.in);
}

class ResolvePathTest : public ::testing::Test {
 protected:
  // An empty path brings back the running executable and clears the cached folders.
  void TearDown() override { SetExecutablePathForTesting(String()); }
};

TEST_F(ResolvePathTest, VirtualFoldersBesideTheExecutable) {
  SetExecutablePathForTesting(u"C:\\Apps\\Kv\\kv.exe");
  // The backslashes of the program path come out as "/". "songsheet.txt" begins like the songs
  // folder but stays in the data folder, and a wrong folder name gives "" while a wrongly spelled
  // scheme is left as it is.
  struct {
    const char16_t* in;
    const char16_t* out;
  } rows[] = {
      {u"tamarind://data/tune", u"C:/Apps/Kv/data/tune"},
      {u"tamarind://data/songsheet.txt", u"C:/Apps/Kv/data/songsheet.txt"},
      {u"tamarind://internal/x", u"C:/Apps/Kv/internal/x"},
      {u"tamarind://external/a/b", u"C:/Apps/Kv/external/a/b"},
      {u"tamarind://bogus/x", u""},
      {u"tamarind:x", u""},
      {u"Tamarind://data/x", u"Tamarind://data/x"},
      {u"tamarind://Data/x", u""},
      {u"relative/file", u"relative/file"},
      {u"/abs/file", u"/abs/file"},
  };
  for (auto r : rows) EXPECT_EQ(ResolvePath(r.in), r.out) << EncodeUtf8(r.in);
  EXPECT_EQ(OpenNativeFile(u"tamarind://bogus/x", "rb"), nullptr);
}

// The songs folder is the user's, wherever the program is.
TEST_F(ResolvePathTest, SongsLiveInTheSongsFolder) {
  ScopedEnv songs("KVTR_SONGS", "/home/me/tunes");
  // The program's place is set as well, to show that it has no influence on the songs folder.
  SetExecutablePathForTesting(u"/opt/kv/bin/kvtr");
  EXPECT_EQ(ResolvePath(u"tamarind://data/songs/tune"), u"/home/me/tunes/tune");
  EXPECT_EQ(ResolvePath(u"tamarind://data/songs/sub/a.dat"), u"/home/me/tunes/sub/a.dat");
  EXPECT_EQ(ResolvePath(u"tamarind://data/songs"), u"/home/me/tunes");

  // Without any home folder there is no songs folder, and no file.
  ScopedEnv noSongs("KVTR_SONGS", std::nullopt), noData("XDG_DATA_HOME", std::nullopt),
      noHome("HOME", std::nullopt);
  // The empty result is expected only if no songs folder is found with these three variables
  // unset.
  if (SongsFolder().empty()) {
    EXPECT_EQ(ResolvePath(u"tamarind://data/songs/tune"), u"");
  }
}

// Run from the build tree the data lies beside the program; installed, the
// program is <prefix>/bin/kvtr and the data <prefix>/share/kvtr.
TEST_F(ResolvePathTest, DataFolderFoundFromTheProgramsOwnPlace) {
  TempDir dir;
  // In the last row neither candidate exists, so the first one, "data" beside the program, is the
  // answer.
  struct {
    const char* made;  // a folder that exists
    const char* program;
    const char* data;
  } rows[] = {
      {"build/data", "build/kvtr", "build/data"},
      {"usr/share/kvtr", "usr/bin/kvtr", "usr/share/kvtr"},
      {"moved/prefix/share/kvtr", "moved/prefix/bin/kvtr", "moved/prefix/share/kvtr"},
      {"nothing", "lost/bin/kvtr", "lost/bin/data"},
  };
  for (const auto& r : rows) {
    std::filesystem::create_directories(dir.File(r.made));
    // Also clears the cache; otherwise the second row would still get the folder found for the
    // first.
    SetExecutablePathForTesting(FromLatin1(dir.File(r.program)));
    EXPECT_EQ(DataFolder(), FromLatin1(dir.File(r.data))) << r.program;
    EXPECT_EQ(ResolvePath(u"tamarind://data/a.png"), FromLatin1(dir.File(r.data) + "/a.png"));
  }
}

TEST_F(ResolvePathTest, DataFolderProblemNamesWhatIsMissingAndWhere) {
  TempDir dir;
  SetExecutablePathForTesting(FromLatin1(dir.File("bin/kvtr")));
  EXPECT_EQ(
      DataFolderProblem({"a.png"}),
      "no data folder found: looked in " + dir.File("bin/data") + " and " + dir.File("share/kvtr"));
  dir.Write("share/kvtr/a.png", "x");
  // A folder that bears the name of a wanted file has to be reported as missing.
  std::filesystem::create_directories(dir.File("share/kvtr/c.wav"));  // not a file
  // The failed search above cached "bin/data" as the fallback, so the cache must be cleared before
  // "share/kvtr" can be found.
  SetExecutablePathForTesting(FromLatin1(dir.File("bin/kvtr")));
  EXPECT_EQ(DataFolderProblem({"a.png"}), "");
  EXPECT_EQ(DataFolderProblem({"a.png", "b.png", "c.wav"}),
            "the data folder " + dir.File("share/kvtr") + " is incomplete: missing b.png, c.wav");
}

TEST_F(ResolvePathTest, RunningExecutableFolderAndNativeOpen) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  std::string exe(self, n);
  // No override is set at this point, so the result must match the link read here independently.
  EXPECT_EQ(AppDirectory(), FromLatin1(exe.substr(0, exe.rfind('/'))));

  TempDir dir;
  dir.Write("data/hello.txt", "hi");
  // No program file is needed at this path, because only its folder is used.
  SetExecutablePathForTesting(FromLatin1(dir.path() + "/kvtr"));
  FILE* file = OpenNativeFile(u"tamarind://data/hello.txt", "rb");
  ASSERT_NE(file, nullptr);
  // Three zeroed bytes leave a terminator after the two that are read, as the string comparison
  // needs.
  char got[3] = {};
  EXPECT_EQ(std::fread(got, 1, 2, file), 2u);
  EXPECT_STREQ(got, "hi");
  std::fclose(file);
  EXPECT_EQ(OpenNativeFile(u"tamarind://data/missing", "rb"), nullptr);
}

}  // namespace
