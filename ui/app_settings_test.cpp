// Remembered settings across a restart of the tracker: the state file is
// written when the layout or the zoom changes and read by Create; a damaged
// one gives the defaults and one line on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "shell/input_device.h"
#include "song/song.h"
#include "tests/support/temp_dir.h"
#include "ui/editor_state.h"
#include "ui/remembered_settings.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class SettingsTest : public TrackerTest {
 protected:
  void SwitchLayout() {
    app.Click(530, 450);
    app.Update();
  }
  // Restart and what it wrote on standard error.
  static std::string RestartCapturingErrors() {
    ::testing::internal::CaptureStderr();
    TrackerDriver::Restart();
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(SettingsTest, LayoutSurvivesARestart) {
  ASSERT_FALSE(fs::exists(TrackerDriver::StateFile()));  // nothing written before a change
  SwitchLayout();
  EXPECT_EQ(TempDir::Read(TrackerDriver::StateFile()), "kvtr settings\nlayout=US\n");

  EXPECT_EQ(RestartCapturingErrors(), "");
  EXPECT_EQ(layoutName, u"US");
  EXPECT_EQ(layoutIndex, 1);
  app.Update();
  app.Render();
  EXPECT_EQ(app.TextAt(520, 440, 9), "Layout US");
  app.PressKey(KeySpace);
  app.Update();
  app.Type("z");  // the US layout's z plays the note key y
  app.Update();
  EXPECT_EQ(noteTrack[1][0], u'y');

  SwitchLayout();  // the position layout
  TrackerDriver::Restart();
  EXPECT_EQ(layoutName, u"KEY");
  EXPECT_EQ(layoutIndex, 2);

  SwitchLayout();
  TrackerDriver::Restart();
  EXPECT_EQ(layoutName, u"DE");
}

TEST_F(SettingsTest, ZoomIsKeptAsAWholeNumberFromOneToFour) {
  EXPECT_EQ(RememberedZoom(), 0);  // never chosen: the first start
  const struct { int set, kept; } cases[] = {{3, 3}, {1, 1}, {4, 4}, {9, 4}, {0, 1}, {-2, 1}};
  for (const auto& c : cases) {
    RememberZoom(c.set);
    EXPECT_EQ(RememberedZoom(), c.kept) << c.set;
    TrackerDriver::Restart();
    EXPECT_EQ(RememberedZoom(), c.kept) << c.set;
  }
  SwitchLayout();  // the layout is written beside the zoom, not instead of it
  TrackerDriver::Restart();
  EXPECT_EQ(RememberedZoom(), 1);
  EXPECT_EQ(layoutName, u"US");
}

TEST_F(SettingsTest, DamagedStateFileStartsWithTheDefaults) {
  const char* const damaged[] = {
      "\x89PNG\r\n\x1a\n\x00\x00",
      "kvtr settings\nlayout=XX\nzoom=2\n",
      "kvtr settings\nlayout=US\nzoom=9\n",
      "layout=US\n",
  };
  for (const char* text : damaged) {
    app.Reset();
    WriteFile(TrackerDriver::StateFile(), text);
    std::string errors = RestartCapturingErrors();
    EXPECT_EQ(layoutName, u"DE") << text;
    EXPECT_EQ(layoutIndex, 0) << text;
    EXPECT_EQ(RememberedZoom(), 0) << text;
    // One line that names the file.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(TrackerDriver::StateFile()), std::string::npos) << errors;
    // The tracker runs on, and the next change writes a good file.
    SwitchLayout();
    TrackerDriver::Restart();
    EXPECT_EQ(layoutName, u"US") << text;
  }
}

TEST_F(SettingsTest, AStateFolderThatCannotBeWrittenCostsOneLinePerChange) {
  fs::path folder = fs::path(TrackerDriver::StateFile()).parent_path();
  WriteFile(folder, "a file where the folder should be");
  ::testing::internal::CaptureStderr();
  SwitchLayout();
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(layoutName, u"US");  // switched all the same
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("cannot write"), std::string::npos) << errors;
  fs::remove(folder);
}

}  // namespace
}  // namespace tracker_test
