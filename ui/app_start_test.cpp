// The tracker program started as a child process with a data folder that
// lacks the spinner image: it stops at start with one line naming the file.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(TrackerStart, MissingSpinnerImageStopsWithOneLine) {
  TempDir temp;
  fs::path program = fs::path(temp.path()) / "kvtr";
  fs::copy_file(KVTR_TRACKER_BINARY, program);
  fs::path data = fs::path(temp.path()) / "data";
  fs::create_directory(data);
  for (const auto& entry : fs::directory_iterator(KVTR_DATA_DIR)) {
    if (entry.path().filename() == "button1.png") continue;
    fs::create_symlink(entry.path(), data / entry.path().filename());
  }

  ChildProcess child({program.string()}, {"ALSOFT_DRIVERS=null"});
  ASSERT_TRUE(child.started());
  int status = child.Wait(20);
  EXPECT_EQ(status, 255);
  EXPECT_EQ(child.out(), "Cannot load the image button1.png\n");
}

}  // namespace
