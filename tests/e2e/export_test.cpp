// F4 in the real tracker: the song exported through the real save chooser
// is, sample for sample, what `kvtr render` writes for the same song file;
// Escape during a long export cancels it and leaves no file.
#include <gtest/gtest.h>

#include <filesystem>

#include "render/render_test_support.h"
#include "tests/e2e/tracker_session.h"
#include "tests/support/temp_dir.h"

using namespace render_test;
namespace fs = std::filesystem;

namespace {

const char kExportTitle[] = "Export the Song to an Audio File";

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// Presses F4 and answers the save chooser with `path`.
bool ExportTo(TrackerSession& tracker, const std::string& path) {
  tracker.Keys({"F4"});
  unsigned long chooser = tracker.WaitForDialog(kExportTitle);
  if (!chooser) {
    ADD_FAILURE() << "no \"" << kExportTitle << "\" chooser after F4";
    return false;
  }
  if (!tracker.AnswerDialog(chooser, path, {"Return"}, true)) {
    ADD_FAILURE() << "the chooser did not take " << path;
    return false;
  }
  return true;
}

TEST(Export, F4WritesWhatTheCommandLineRenders) {
  TempDir dir;
  // Values within the panel's ranges: its spinners clamp the current
  // instrument's fields.
  BlankSong(2, 3);
  SetInstrument(1, 1, 12, 5);
  SetInstrument(2, 6, 0, 3);
  orderList[1] = 1;
  PutNote(1, 1, u'y', 2, 8, 1);
  PutNote(2, 2, u'c', 3, 9, 2);
  PutNote(3, 32 + 4, u'b', 1, 6, 1);
  PutNote(4, 32 + 7, u'q', 2, 0xb, 2);
  const std::string song = dir.File("tune.dat");
  SaveSongFile(song);

  TrackerSession tracker("export_f4");
  ASSERT_TRUE(tracker.Start({song}, "File Loaded..."));
  const std::string before = tracker.NoteName(2, 1) + tracker.NoteName(3, 2);
  EXPECT_EQ(before, "C-2E-3");
  // Playing when F4 comes: playback stops first.
  tracker.Keys({"F2"});
  ASSERT_EQ(tracker.WaitForStatus("Playing..."), "Playing...");

  const std::string exported = dir.File("exported.wav");
  ASSERT_TRUE(ExportTo(tracker, exported));
  ASSERT_EQ(tracker.WaitForStatus("Exported...", std::chrono::seconds(30)), "Exported...");
  EXPECT_EQ(tracker.NoteName(2, 1) + tracker.NoteName(3, 2), before);

  // Renders follow OpenAL Soft's settings (the resampler, the limiter) as
  // playback does, so the command line gets the tracker's.
  ChildProcess cli({KVTR_BINARY, "render", song, "-o", dir.File("cli.wav")},
                   {"ALSOFT_CONF=" + tracker.artifactDir() + "/wave.conf"});
  cli.CloseInput();
  ASSERT_EQ(cli.Wait(60.0), 0) << cli.err();
  AudioFile fromTracker, fromCommandLine;
  ASSERT_TRUE(ReadAudioFile(exported, &fromTracker));
  ASSERT_TRUE(ReadAudioFile(dir.File("cli.wav"), &fromCommandLine));
  EXPECT_GT(Peak(fromCommandLine.samples), 0.1f);
  EXPECT_EQ(fromTracker.rate, fromCommandLine.rate);
  EXPECT_EQ(fromTracker.samples.size(), fromCommandLine.samples.size());
  size_t first = 0;
  while (first < std::min(fromTracker.samples.size(), fromCommandLine.samples.size()) &&
         fromTracker.samples[first] == fromCommandLine.samples[first])
    ++first;
  EXPECT_EQ(first, fromCommandLine.samples.size())
      << "the samples differ from frame " << first
      << " on: " << (first < fromTracker.samples.size() ? fromTracker.samples[first] : 0) << " and "
      << (first < fromCommandLine.samples.size() ? fromCommandLine.samples[first] : 0);

  // The tracker goes on as before: Space still switches to Editing.
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"space"});
  EXPECT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");
}

TEST(Export, EscapeCancelsALongExportAndLeavesNoFile) {
  TempDir dir, out;
  BlankSong(99, 16);
  SetInstrument(1, 7, 0, 255);
  PutNote(1, 0, u'y', 2, 8, 1);
  const std::string song = dir.File("long.dat");
  SaveSongFile(song);

  TrackerSession tracker("export_cancel");
  ASSERT_TRUE(tracker.Start({song}, "File Loaded..."));
  ASSERT_TRUE(ExportTo(tracker, out.File("long.wav")));
  ASSERT_TRUE(tracker.FocusTracker());
  const std::string running =
      tracker.WaitForText("exporting", "Exporting", [&] { return tracker.Status().substr(0, 9); });
  ASSERT_EQ(running, "Exporting") << tracker.Status();
  tracker.Keys({"Escape"});
  EXPECT_EQ(tracker.WaitForStatus("Export Failed!"), "Export Failed!");
  EXPECT_EQ(FilesIn(out.path()), std::vector<std::string>());
}

}  // namespace
