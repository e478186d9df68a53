// The sound server going away under the tracker while a song plays, as
// when PulseAudio restarts: the real tracker plays through OpenAL Soft's
// pulse backend to a PulseAudio server of the test's own, the server is
// killed mid-song and started again, and the tracker must keep running, say
// that the device was lost and is back, and be heard again soon after.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "render/render_test_support.h"
#include "tests/e2e/pulse_server.h"
#include "tests/e2e/tracker_session.h"
#include "tests/support/temp_dir.h"

using namespace render_test;

namespace {

using Clock = std::chrono::steady_clock;
using ms = std::chrono::milliseconds;

// A note on every row of voice 1 with the square wave: sound all through.
std::string SaveBusySong(const TempDir& dir, int positions) {
  BlankSong(positions, 3);
  SetInstrument(1, 1, 0, 1);
  for (int row = 0; row < kPatternRows; row += 2) PutNote(1, row, u'y', 3, 8, 1);
  const std::string path = dir.File("busy.dat");
  SaveSongFile(path);
  return path;
}

// Samples of the recording above a clear level (the null sink passes the
// mix as it is: silence is exactly zero).
size_t LoudSamples(const std::vector<float>& samples) {
  return static_cast<size_t>(
      std::count_if(samples.begin(), samples.end(), [](float s) { return std::fabs(s) > 0.01f; }));
}

// What the monitor records for `span` from now.
std::vector<float> Heard(const PulseServer& server, const std::string& path, ms span) {
  std::unique_ptr<ChildProcess> recorder = server.Record(path);
  std::this_thread::sleep_for(span);
  recorder->Stop(ms(1000));
  return ReadRawRecording(path);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The header shows the status field's first 15 characters.
std::string Shown(const std::string& status) { return status.substr(0, 15); }

TEST(DeviceLoss, PlaysAgainWhenTheSoundServerComesBack) {
  // A short folder: the server's socket lives in it.
  TempDir dir;
  PulseServer server(dir.File("pulse"));
  std::string error;
  if (!server.Start(&error)) GTEST_SKIP() << "no PulseAudio server can run here: " << error;

  const std::string song = SaveBusySong(dir, 16);  // about 30 s
  TrackerSession tracker("device_loss");
  tracker.SetEnvironment("ALSOFT_DRIVERS", "pulse");
  for (const auto& [name, value] : server.environment()) tracker.SetEnvironment(name, value);
  ASSERT_TRUE(tracker.Start({song}, "File Loaded..."));
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"F1"});
  const std::vector<float> before = Heard(server, dir.File("before.raw"), ms(2000));
  EXPECT_GT(LoudSamples(before), 1000u)
      << "the song is not heard through the server at first (" << before.size() << " samples)";

  server.Kill();
  const std::string lost = Shown("Sound device lost");
  EXPECT_EQ(tracker.WaitForStatus(lost, ms(5000)), lost);
  TrackerSession::Sleep(ms(1500));  // a few attempts to open it fail meanwhile
  ASSERT_TRUE(tracker.process().running()) << "the tracker ended when the server went away";

  ASSERT_TRUE(server.Start(&error)) << error;
  const Clock::time_point back = Clock::now();
  std::unique_ptr<ChildProcess> recorder = server.Record(dir.File("after.raw"));
  const std::string regained = Shown("Sound device back");
  EXPECT_EQ(tracker.WaitForStatus(regained, ms(3000)), regained);
  std::this_thread::sleep_until(back + ms(3000));
  recorder->Stop(ms(1000));
  const std::vector<float> after = ReadRawRecording(dir.File("after.raw"));
  EXPECT_GT(LoudSamples(after), 1000u)
      << "nothing heard within 3 s of the server's return (" << after.size() << " samples)";
  EXPECT_TRUE(tracker.process().running());

  // The loss is told once on the error stream, not once per attempt.
  tracker.Keys({"F1"});
  const std::string log = ReadText(tracker.artifactDir() + "/tracker.log");
  EXPECT_EQ(Occurrences(log, "Sound device lost"), 1u) << log;
}

}  // namespace
