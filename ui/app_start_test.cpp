// The tracker program started as a child process from a copy in a temporary
// folder, the layout of a build tree (the program with data/ beside it):
// what it does before its window opens, checking its data folder and copying
// songs from the old place.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class TrackerStart : public ::testing::Test {
 protected:
  // The program beside a data folder that lacks `missing`.
  void Lay(const std::set<std::string>& missing) {
    fs::copy_file(KVTR_TRACKER_BINARY, program);
    fs::create_directory(data);
    for (const auto& entry : fs::directory_iterator(KVTR_DATA_DIR))
      if (entry.is_regular_file() && !missing.count(entry.path().filename().string()))
        fs::create_symlink(entry.path(), data / entry.path().filename());
  }
  TempDir temp;
  const fs::path program = fs::path(temp.path()) / "kvtr";
  const fs::path data = fs::path(temp.path()) / "data";
  const std::vector<std::string> env = {"ALSOFT_DRIVERS=null", "HOME=" + temp.path(),
                                        "KVTR_SONGS=" + temp.File("songs")};
};

// One line on stderr naming what is missing and where it looked, status 1,
// and nothing else: no window, no GLFW message.
TEST_F(TrackerStart, IncompleteDataFolderStopsWithOneLine) {
  struct {
    std::set<std::string> missing;
    std::string line;
  } rows[] = {
      {{"button1.png"}, "the data folder " + data.string() + " is incomplete: missing button1.png"},
      {{"hnoise.wav", "pithfont.png"},
       "the data folder " + data.string() + " is incomplete: missing pithfont.png, hnoise.wav"},
  };
  for (const auto& r : rows) {
    fs::remove_all(data);
    fs::remove(program);
    Lay(r.missing);
    ChildProcess child({program.string()}, env);
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.Wait(20), 1);
    EXPECT_EQ(child.err(), "kvtr: " + r.line + "\n");
    EXPECT_EQ(child.out(), "");
  }

  fs::remove_all(data);
  ChildProcess child({program.string()}, env);
  EXPECT_EQ(child.Wait(20), 1);
  EXPECT_EQ(child.err(), "kvtr: no data folder found: looked in " + data.string() + " and " +
                             (fs::path(temp.path()) / "../share/kvtr").lexically_normal().string() +
                             "\n");
  EXPECT_FALSE(fs::exists(temp.File("songs"))) << "made the songs folder although it stopped";
}

// Songs an older build saved in data/songs beside the program are copied
// into the songs folder at start, once, without overwriting anything.
TEST_F(TrackerStart, SongsFromTheOldPlaceAreCopiedOnce) {
  Lay({});
  const std::string old = (data / "songs").string();
  temp.Write("data/songs/a.dat", "VTR1 old a");
  temp.Write("data/songs/b.dat", "VTR1 old b");
  temp.Write("songs/b.dat", "new b");
  // Without a display it stops right after the copy, where GLFW starts.
  std::vector<std::string> noDisplay = env;
  noDisplay.push_back("DISPLAY=");
  noDisplay.push_back("WAYLAND_DISPLAY=");

  ChildProcess first({program.string()}, noDisplay);
  first.Wait(20);
  EXPECT_EQ(first.err(), "kvtr: copied 1 song from " + old + " to " + temp.File("songs") +
                             " (1 already there kept as they were)\n");
  EXPECT_EQ(TempDir::Read(temp.File("songs/a.dat")), "VTR1 old a");
  EXPECT_EQ(TempDir::Read(temp.File("songs/b.dat")), "new b");
  EXPECT_EQ(TempDir::Read(old + "/a.dat"), "VTR1 old a");

  fs::remove(temp.File("songs/a.dat"));
  ChildProcess second({program.string()}, noDisplay);
  second.Wait(20);
  EXPECT_EQ(second.err(), "");
  EXPECT_FALSE(fs::exists(temp.File("songs/a.dat"))) << "copied a second time";
}

// The example songs of the data folder land in the songs folder's examples/
// at the first start; later starts neither overwrite a changed example nor
// bring back a deleted one.
TEST_F(TrackerStart, ExampleSongsAreCopiedAtTheFirstStartAndNeverOverwritten) {
  Lay({});
  const fs::path examples = fs::path(KVTR_DATA_DIR) / "examples";
  fs::create_directory_symlink(examples, data / "examples");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(examples))
    names.push_back(entry.path().filename().string());
  ASSERT_EQ(names.size(), 3u);
  std::vector<std::string> noDisplay = env;
  noDisplay.push_back("DISPLAY=");
  noDisplay.push_back("WAYLAND_DISPLAY=");

  ChildProcess first({program.string()}, noDisplay);
  first.Wait(20);
  EXPECT_EQ(first.err().find("kvtr: example"), std::string::npos) << first.err();
  for (const std::string& name : names)
    EXPECT_EQ(TempDir::Read(temp.File("songs/examples/" + name)),
              TempDir::Read((examples / name).string()))
        << name;

  temp.Write("songs/examples/" + names[0], "changed by the user");
  fs::remove(temp.File("songs/examples/" + names[1]));
  ChildProcess second({program.string()}, noDisplay);
  second.Wait(20);
  EXPECT_EQ(TempDir::Read(temp.File("songs/examples/" + names[0])), "changed by the user");
  EXPECT_FALSE(fs::exists(temp.File("songs/examples/" + names[1])))
      << "a deleted example came back";
  EXPECT_EQ(TempDir::Read(temp.File("songs/examples/" + names[2])),
            TempDir::Read((examples / names[2]).string()));
}

}  // namespace
