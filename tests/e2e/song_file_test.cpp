// Scenarios 5 and 6: saving the song through the real confirmation dialog
// and loading it back through the real file chooser, checked on disk and on
// the screen. The songs folder is the session's own (KVTR_SONGS in a
// temporary folder).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/e2e/song_steps.h"
#include "tests/e2e/tracker_session.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDescriptionFieldX = 450, kDescriptionFieldY = 129;
constexpr int kSongSpeedPlusX = 473 + 24, kSongSpeedPlusY = 372 + 8;
const char kLoadTitle[] = "Select a File from DATA/SONGS/ to Load!";

// Files under the build folder written since `since`, but for the
// scenario's own artifacts and ctest's log.
std::vector<std::string> BuildFilesWrittenSince(fs::file_time_type since,
                                                const std::string& artifacts) {
  std::vector<std::string> written;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(KVTR_BUILD_DIR, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string path = it->path().string();
    if (path.rfind(artifacts, 0) == 0 || path.rfind(KVTR_BUILD_DIR "/Testing/", 0) == 0) continue;
    std::error_code timeError;
    if (it->is_regular_file() && it->last_write_time(timeError) >= since && !timeError)
      written.push_back(path);
  }
  return written;
}

// The bytes of a one-pattern song (every order entry 0) whose voice 1
// starts with the given cells and whose other cells are empty.
std::string OnePatternSong(int speed, const std::string& notes, const std::string& volumes,
                           const std::string& instruments, const std::string& octaves,
                           const std::vector<std::pair<int, int>>& instrumentTable,
                           const std::string& description1) {
  auto column = [](const std::string& start, char fill) {
    return start + std::string(32 - start.size(), fill);
  };
  std::string t = "VTR1";
  t += char(1);
  t += char(speed);
  t += char(1);
  t += column(notes, '.') + std::string(96, '.');
  t += column(volumes, '0') + std::string(96, '0');
  t += column(instruments, '0') + std::string(96, '0');
  t += column(octaves, '0') + std::string(96, '0');
  t += std::string(256, '\0');
  std::string table(249, '\0');
  for (const auto& [index, value] : instrumentTable) table[index] = char(value);
  t += table;
  t += description1 + std::string(21 - description1.size(), ' ');
  t += std::string(30 * 21, ' ');
  return t;
}

std::string Hex(const std::string& bytes, size_t from, size_t count) {
  std::string out;
  char b[4];
  for (size_t i = from; i < std::min(bytes.size(), from + count); ++i) {
    std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(bytes[i]));
    out += b;
  }
  return out;
}

void ExpectSameBytes(const std::string& got, const std::string& expected) {
  EXPECT_EQ(got.size(), expected.size());
  size_t i = 0;
  while (i < std::min(got.size(), expected.size()) && got[i] == expected[i]) ++i;
  if (i < std::min(got.size(), expected.size()) || got.size() != expected.size())
    ADD_FAILURE() << "first difference at byte " << i << "\n  got      " << Hex(got, i, 16)
                  << "\n  expected " << Hex(expected, i, 16);
}

// F12 over unsaved changes: the question comes first and is answered No
// (Tab Tab Return reaches its No button).
void LoadWithoutSaving(TrackerSession& tracker) {
  tracker.Keys({"F12"});
  unsigned long question = tracker.WaitForDialog("KVTR");
  ASSERT_NE(question, 0u) << "no question about the unsaved changes after F12";
  ASSERT_TRUE(tracker.AnswerDialog(question, "", {"Tab", "Tab", "Return"}));
}

TEST(E2eSongFile, SaveAsksFirstClosedOrCancelledWritesNothingOkWritesTheSong) {
  const fs::file_time_type started = fs::file_time_type::clock::now();
  TrackerSession tracker("save");
  SongFile song(tracker, "e2e_save");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"space"});
  ASSERT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");
  tracker.Keys({"q", "e"});
  tracker.Click(kSongSpeedPlusX, kSongSpeedPlusY);  // 4 -> 5
  tracker.Click(kDescriptionFieldX, kDescriptionFieldY);
  tracker.TypeText("lead");
  tracker.Keys({"Return"});
  EnterFileName(tracker, song.name);
  EXPECT_EQ(tracker.Text(396, 123, 4, kPatternArea), "lead");
  EXPECT_EQ(tracker.Text(385, 372, 7, kPanel), " SPD:05");

  // The question closed by the window manager's close button is a Cancel.
  tracker.Keys({"F11"});
  unsigned long question = tracker.WaitForDialog(kSaveQuestion);
  ASSERT_NE(question, 0u) << "no \"" << kSaveQuestion << "\" question after F11";
  ASSERT_TRUE(tracker.display().SendCloseRequest(question));
  ASSERT_TRUE(tracker.DialogGone(question, std::chrono::milliseconds(3000)));
  EXPECT_EQ(tracker.WaitForStatus("Save Failed..."), "Save Failed...");
  EXPECT_FALSE(fs::exists(song.path)) << "written although the question was closed";

  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"space"});  // another status in between
  ASSERT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");
  ASSERT_TRUE(SaveAnswering(tracker, "Escape"));
  EXPECT_EQ(tracker.WaitForStatus("Save Failed..."), "Save Failed...");
  EXPECT_FALSE(fs::exists(song.path)) << "written although the question was cancelled";

  ASSERT_TRUE(tracker.FocusTracker());
  ASSERT_TRUE(SaveAnswering(tracker, "Return"));
  EXPECT_EQ(tracker.WaitForStatus("File Saved..."), "File Saved...");
  ASSERT_TRUE(fs::exists(song.path));
  // Instrument 1 holds WAV 1 and ENV 1, the values its spinners clamp to.
  ExpectSameBytes(TempDir::Read(song.path),
                  OnePatternSong(5, "qe", "88", "11", "22", {{8, 1}, {12, 1}}, "lead"));
  EXPECT_EQ(BuildFilesWrittenSince(started, tracker.artifactDir()), std::vector<std::string>{});
}

TEST(E2eSongFile, LoadCancelledKeepsThePatternChosenBringsBackTheSavedNotes) {
  TrackerSession tracker("load");
  SongFile song(tracker, "e2e_load");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"space"});
  ASSERT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");
  tracker.Keys({"q", "e"});
  EnterFileName(tracker, song.name);  // this also switches to Standby
  ASSERT_TRUE(SaveAnswering(tracker, "Return"));
  ASSERT_EQ(tracker.WaitForStatus("File Saved..."), "File Saved...");
  ASSERT_TRUE(fs::exists(song.path));

  // Change the pattern: lines 1 and 2 become G-3.
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"space"});
  ASSERT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");
  tracker.Keys({"Up", "Up", "t", "t", "Down", "Down", "Down"});
  ASSERT_EQ(tracker.WaitForText("changed", "G-3", [&] { return tracker.NoteName(2, 1); }), "G-3");
  EXPECT_EQ(tracker.NoteName(1, 1), "G-3");

  // A cancelled chooser loads nothing.
  LoadWithoutSaving(tracker);
  unsigned long cancelled = tracker.WaitForDialog(kLoadTitle);
  ASSERT_NE(cancelled, 0u) << "no file chooser after F12";
  ASSERT_TRUE(tracker.AnswerDialog(cancelled, "", {"Escape"}));
  EXPECT_EQ(tracker.WaitForStatus("Loading Failed!"), "Loading Failed!");
  EXPECT_EQ(tracker.NoteName(1, 1), "G-3");

  ASSERT_TRUE(tracker.FocusTracker());
  LoadWithoutSaving(tracker);
  unsigned long chooser = tracker.WaitForDialog(kLoadTitle);
  ASSERT_NE(chooser, 0u) << "no file chooser after F12";
  // A name relative to the folder the chooser opened in: the songs folder.
  ASSERT_TRUE(tracker.AnswerDialog(chooser, "./" + song.name, {"Return"}));
  ASSERT_EQ(tracker.WaitForStatus("File Loaded..."), "File Loaded...");
  EXPECT_EQ(tracker.NoteName(1, 1), "C-3");
  EXPECT_EQ(tracker.NoteName(2, 1), "E-3");
  // The chooser may still be closing over the name line when the status shows: the tracker
  // repaints that part once the window is exposed.
  EXPECT_EQ(
      tracker.WaitForText(
          "name", song.name,
          [&] { return tracker.Text(11, 441, static_cast<int>(song.name.size()), kPatternArea); }),
      song.name);

  // No help with the focus this time, and the pointer away from the
  // window: the tracker must have taken the keyboard back itself.
  EXPECT_EQ(tracker.display().FocusedWindow(), tracker.window().id)
      << "the tracker window does not have the keyboard focus after the file chooser";
  tracker.MovePointerToRoot(2, 2);
  tracker.Keys({"space"});
  EXPECT_EQ(tracker.WaitForStatus("Standby..."), "Standby...")
      << "keys do not reach the tracker after the file chooser closed";
}

}  // namespace
