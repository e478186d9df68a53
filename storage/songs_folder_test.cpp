/*
 * Tests how the songs folder is chosen and made, and the one-time copy from an older folder. The
 * folder tests steer the code through environment variables, and the copy tests work on an "old"
 * and a "new" folder inside a temporary one. Several tests call the copy twice, since what the
 * first call leaves on disk, a note or none, decides what the second does.
 */
#include "storage/songs_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "storage/paths.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(SongsFolder, FromTheEnvironment) {
  // The expected path of the relative row starts from the working directory, which is where a
  // relative KVTR_SONGS is resolved.
  const std::string cwd = fs::current_path().string();
  struct {
    const char* songs;  // null: unset
    const char* dataHome;
    const char* home;
    std::string expected;
  } rows[] = {
      {"/x/tunes/", "/d", "/h", "/x/tunes"},
      {"rel/tunes", nullptr, "/h", cwd + "/rel/tunes"},
      {"/x//a/../tunes", nullptr, "/h", "/x/tunes"},
      {"", "/d/", "/h", "/d/kvtr/songs"},
      {nullptr, "/d", "/h", "/d/kvtr/songs"},
      {nullptr, "relative", "/h", "/h/.local/share/kvtr/songs"},
      {nullptr, "", "/h", "/h/.local/share/kvtr/songs"},
      {nullptr, nullptr, "/h/", "/h/.local/share/kvtr/songs"},
  };
  for (const auto& r : rows) {
    auto value = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
    // Declared inside the loop, so one row's settings go out of scope before the next row sets its
    // own.
    ScopedEnv songs("KVTR_SONGS", value(r.songs)), data("XDG_DATA_HOME", value(r.dataHome)),
        home("HOME", value(r.home));
    EXPECT_EQ(EncodeUtf8(SongsFolder()), r.expected + "/")
        << (r.songs ? r.songs : "-") << " " << (r.dataHome ? r.dataHome : "-") << " " << r.home;
  }
}

TEST(SongsFolder, MadeOnFirstUseOrSaysWhyNot) {
  TempDir dir;
  ScopedEnv noSongs("KVTR_SONGS", std::nullopt), data("XDG_DATA_HOME", dir.File("data"));
  std::string why;
  ASSERT_TRUE(MakeSongsFolder(&why)) << why;
  EXPECT_TRUE(fs::is_directory(dir.File("data/kvtr/songs")));
  EXPECT_TRUE(MakeSongsFolder(&why)) << "an existing folder is fine";

  // A file where a folder should be (root ignores permissions, not this).
  dir.Write("file", "x");
  // The first path is the file itself, the second lies beneath it; neither can become a folder.
  for (const std::string& blocked : {dir.File("file"), dir.File("file/songs")}) {
    ScopedEnv songs("KVTR_SONGS", blocked);
    EXPECT_FALSE(MakeSongsFolder(&why)) << blocked;
    // rfind from position 0 can only match at the very start, so this tests for a prefix.
    EXPECT_EQ(why.rfind("cannot create the songs folder " + blocked + ": ", 0), 0u) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos);
  }
}

// Neither folder exists at first: writing a file creates "old", and "new" appears through a test's
// own file or through the copy.
class SongCopyTest : public ::testing::Test {
 protected:
  std::string Old(const std::string& name) const { return dir.File("old/" + name); }
  std::string New(const std::string& name) const { return dir.File("new/" + name); }
  SongCopy Copy() const { return CopySongsOnce(dir.File("old"), dir.File("new")); }

  TempDir dir;
};

TEST_F(SongCopyTest, CopiesWhatIsMissingKeepsWhatIsThereAndNeverTwice) {
  dir.Write("old/a.dat", "VTR1 old a");
  dir.Write("old/b.dat", "VTR1 old b");
  dir.Write("old/mytune", "VTR1 saved without extension");
  // The length is given because the text holds zero bytes: a two-byte mark and four two-byte units
  // make 10. The literal is split before the 1, since "\01" would be read as a single octal
  // escape.
  dir.Write("old/wide.dat", std::string("\xff\xfeV\0T\0R\0"
                                        "1\0",
                                        10));  // UTF-16
  dir.Write("new/b.dat", "new b");
  // No songs: a subfolder (recovery files and their marker), a half-written
  // save, a picture, an empty file, a link.
  dir.Write("old/autosave/x@20240101-120000-000.dat", "VTR1 recovery");
  dir.Write("old/autosave/unsaved-changes", "marker");
  dir.Write("old/sub/c.dat", "VTR1 old c");
  dir.Write("old/d.dat.saving", "half a save");
  dir.Write("old/picture.dat", "\x89PNG");
  dir.Write("old/empty.dat", "");
  fs::create_symlink(Old("a.dat"), Old("link.dat"));

  SongCopy first = Copy();
  EXPECT_FALSE(first.skipped);
  EXPECT_FALSE(first.failed) << first.error;
  // The three are a.dat, mytune and wide.dat. b.dat is a song too, but the target has its own, so
  // it is counted as kept.
  EXPECT_EQ(first.copied, 3);
  EXPECT_EQ(first.kept, 1);
  EXPECT_EQ(TempDir::Read(New("a.dat")), "VTR1 old a");
  EXPECT_EQ(TempDir::Read(New("b.dat")), "new b") << "overwritten";
  EXPECT_TRUE(fs::exists(New("mytune")));
  EXPECT_TRUE(fs::exists(New("wide.dat")));
  for (const char* name :
       {"autosave", "sub", "d.dat.saving", "picture.dat", "empty.dat", "link.dat"})
    EXPECT_FALSE(fs::exists(New(name))) << name << " is no song";
  for (const char* name : {"a.dat", "b.dat", "sub/c.dat", "d.dat.saving"})
    EXPECT_TRUE(fs::exists(Old(name))) << name << " was moved, not copied";

  // Deleted since, or added to the old place since: the copy is not made again.
  fs::remove(New("a.dat"));
  dir.Write("old/e.dat", "VTR1 later");
  // The note is consulted before the old folder is listed, so neither the deleted a.dat nor the
  // new e.dat is looked at.
  SongCopy second = Copy();
  EXPECT_TRUE(second.skipped);
  EXPECT_EQ(second.copied, 0);
  EXPECT_FALSE(fs::exists(New("a.dat")));
  EXPECT_FALSE(fs::exists(New("e.dat")));
}

TEST_F(SongCopyTest, NothingToDo) {
  // No old folder; an empty one (the songs folder is not made for it); the
  // songs folder itself.
  EXPECT_TRUE(Copy().skipped);
  // A folder holding only a subfolder has no songs at its top, which counts as nothing to do.
  fs::create_directories(Old("sub"));
  EXPECT_TRUE(Copy().skipped);
  EXPECT_FALSE(fs::exists(dir.File("new")));
  dir.Write("old/a.dat", "VTR1 a");
  // The two spellings differ as text, so only a comparison of the folders themselves can tell that
  // they are one.
  EXPECT_TRUE(CopySongsOnce(dir.File("old"), dir.File("old/../old")).skipped);
}

TEST_F(SongCopyTest, AFailedCopyIsTriedAgain) {
  dir.Write("old/a.dat", "VTR1 a");
  // With a plain file in the target's place, creating the parent folder fails before a byte is
  // copied.
  dir.Write("new", "a file where the songs folder should be");
  SongCopy blocked = Copy();
  EXPECT_TRUE(blocked.failed);
  EXPECT_EQ(blocked.copied, 0);
  EXPECT_NE(blocked.error.find(New("a.dat")), std::string::npos) << blocked.error;

  // The failed run left no note, so the same call now goes through.
  fs::remove(dir.File("new"));
  SongCopy retried = Copy();
  EXPECT_FALSE(retried.failed) << retried.error;
  EXPECT_EQ(retried.copied, 1);
  EXPECT_EQ(TempDir::Read(New("a.dat")), "VTR1 a");
}

TEST_F(SongCopyTest, AtStartFromBesideTheProgramWithOneLine) {
  ScopedEnv songs("KVTR_SONGS", dir.File("new"));
  // The old place is found from the program's own path, so "build/kvtr" makes it
  // "build/data/songs".
  SetExecutablePathForTesting(FromLatin1(dir.File("build/kvtr")));
  dir.Write("build/data/songs/a.dat", "VTR1 a");
  dir.Write("build/data/songs/b.dat", "VTR1 b");
  dir.Write("new/b.dat", "mine");

  ::testing::internal::CaptureStderr();
  CopySongsFromOldPlace();
  // The second call finds the note and prints nothing, so the captured text must hold exactly one
  // line.
  CopySongsFromOldPlace();
  std::string said = ::testing::internal::GetCapturedStderr();
  // The path set above outlives this test unless it is put back.
  SetExecutablePathForTesting(String());
  EXPECT_EQ(said, "kvtr: copied 1 song from " + dir.File("build/data/songs") + " to " +
                      dir.File("new") + " (1 already there kept as they were)\n");
  EXPECT_EQ(TempDir::Read(New("a.dat")), "VTR1 a");
  EXPECT_EQ(TempDir::Read(New("b.dat")), "mine");
}

}  // namespace
