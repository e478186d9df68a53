// Listening while writing, as the sound card receives it: the real tracker
// loops the current pattern (Shift+F1), plays from the cursor's line
// (Shift+F2) and plays single lines (Enter); OpenAL Soft's wave backend
// records what it plays and the notes' onsets and pitches are checked.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/tick_frames.h"
#include "render/render_test_support.h"
#include "tests/e2e/audio_analysis.h"
#include "tests/e2e/tracker_session.h"
#include "tests/support/temp_dir.h"

using namespace render_test;

namespace {

using ms = std::chrono::milliseconds;

constexpr int kTicksPerRow = 3;
constexpr float kOnsetThreshold = 0.002f;
constexpr size_t kSilenceBefore = kCaptureRate / 100;

// Pattern 0 (position 0): C-3 every four rows; pattern 1 (position 1): G-3
// every four rows. Line 09 of pattern 0 holds E-3 on voice 1, line 10 A-3
// on voice 3. The ramp wave (WAV 5) fades in ten ticks: every note starts
// from silence.
std::string SaveTwoPatternSong(const TempDir& dir) {
  BlankSong(2, kTicksPerRow);
  orderList[1] = 1;
  SetInstrument(1, 5, 0, 1);
  for (int row = 0; row < kPatternRows; row += 4) {
    PutNote(1, row, u'y', 3, 8, 1);
    PutNote(1, kPatternRows + row, u'b', 3, 8, 1);
  }
  PutNote(1, 9, u'c', 3, 8, 1);
  PutNote(3, 10, u'n', 3, 8, 1);
  const std::string path = dir.File("two.dat");
  SaveSongFile(path);
  return path;
}

// Over `ticks` ticks from the onset (the next row's note must not reach in).
double PitchAt(const Capture& audio, size_t onset, int ticks = 8) {
  return EstimatePitch(audio.samples, onset, onset + FramesBeforeTick(ticks, kCaptureRate),
                       kCaptureRate);
}

bool Near(double hz, const char* name) { return std::fabs(hz / NoteNameHz(name) - 1) < 0.01; }

class PlayModes : public ::testing::Test {
 protected:
  bool Start(const std::string& scenario) {
    tracker = std::make_unique<TrackerSession>(scenario);
    return tracker->Start({SaveTwoPatternSong(dir)}, "File Loaded...") && tracker->FocusTracker();
  }
  // The onsets heard from `from` on.
  std::vector<size_t> OnsetsSince(size_t from) {
    if (!tracker->ReadAudio(audio) || audio.rate != kCaptureRate) {
      ADD_FAILURE() << "no capture at " << kCaptureRate << " Hz";
      return {};
    }
    return OnsetsAfterSilence(audio.samples, from, audio.samples.size(), kOnsetThreshold,
                              kSilenceBefore);
  }

  TempDir dir;
  std::unique_ptr<TrackerSession> tracker;
  Capture audio;
};

TEST_F(PlayModes, ShiftF1RepeatsThePatternOfThePosition) {
  ASSERT_TRUE(Start("loop_pattern"));
  const size_t from = tracker->FramesNow();
  tracker->Keys({"shift+F1"}, ms(0));
  // One pass of the pattern is 32 rows of 3 ticks (1.9 s): hear two and a half.
  TrackerSession::Sleep(ms(4700));
  // The status line shows its first 15 characters.
  EXPECT_EQ(tracker->WaitForStatus("Looping pattern"), "Looping pattern");
  tracker->Keys({"shift+F1"});
  TrackerSession::Sleep(ms(300));
  const std::vector<size_t> onsets = OnsetsSince(from);
  // Heard from silence: rows 0, 4, 8, 16, 20, 24 and 28 of each pass (the
  // others start while a note still fades); more than two passes.
  ASSERT_GE(onsets.size(), 15u);
  // The eighth onset is the pattern's first row again, 96 ticks on.
  const double pass = 1.0 * kPatternRows * kTicksPerRow * kCaptureRate / kTicksPerSecond;
  EXPECT_NEAR(static_cast<double>(onsets[7] - onsets[0]), pass, 2.0);
  int c3 = 0;
  for (size_t onset : onsets) {
    const double hz = PitchAt(audio, onset);
    EXPECT_FALSE(Near(hz, "G-3")) << "the next position's pattern played at frame " << onset;
    if (Near(hz, "C-3")) ++c3;
  }
  EXPECT_GE(c3, 14);
}

TEST_F(PlayModes, ShiftF2StartsWithTheCursorLine) {
  ASSERT_TRUE(Start("from_cursor"));
  tracker->Keys(std::vector<std::string>(9, "Down"), ms(40));  // line 09
  const size_t from = tracker->FramesNow();
  tracker->Keys({"shift+F2"}, ms(0));
  TrackerSession::Sleep(ms(800));
  tracker->Keys({"F2"});
  TrackerSession::Sleep(ms(300));
  const std::vector<size_t> onsets = OnsetsSince(from);
  ASSERT_GE(onsets.size(), 2u);
  // Line 10 (A-3 on voice 3) follows three ticks later.
  EXPECT_TRUE(Near(PitchAt(audio, onsets[0], 3), "E-3")) << PitchAt(audio, onsets[0], 3) << " Hz";
  // The next note heard from silence is row 16's, 7 rows (21 ticks) later:
  // the song goes on from the cursor's line at its speed.
  const double apart = 7.0 * kTicksPerRow * kCaptureRate / kTicksPerSecond;
  EXPECT_NEAR(static_cast<double>(onsets[1] - onsets[0]), apart, 2.0);
}

TEST_F(PlayModes, EnterSoundsExactlyTheCursorLine) {
  ASSERT_TRUE(Start("play_line"));
  tracker->Keys(std::vector<std::string>(9, "Down"), ms(40));  // line 09
  const size_t from = tracker->FramesNow();
  tracker->Keys({"Return"}, ms(600));
  tracker->Keys({"Return"}, ms(600));  // line 10
  const std::vector<size_t> onsets = OnsetsSince(from);
  ASSERT_EQ(onsets.size(), 2u);
  EXPECT_TRUE(Near(PitchAt(audio, onsets[0]), "E-3")) << PitchAt(audio, onsets[0]) << " Hz";
  EXPECT_TRUE(Near(PitchAt(audio, onsets[1]), "A-3")) << PitchAt(audio, onsets[1]) << " Hz";
  // The line sounds, then nothing more: no row after it plays.
  EXPECT_LT(Rms(audio.samples, onsets[1] + kCaptureRate / 4, audio.samples.size()), 1e-4);
}

// Record while playing: notes typed at moments while the song plays land
// within one line of the line that sounded when they were heard. A single
// note on line 00 marks where the pattern starts in the capture; the
// recorded notes sound at once, so their onsets say when they came.
TEST_F(PlayModes, RecordedNotesLandWhereTheyWereHeard) {
  BlankSong(1, kTicksPerRow);
  SetInstrument(1, 5, 0, 1);
  PutNote(1, 0, u'y', 3, 8, 1);
  const std::string path = dir.File("one.dat");
  SaveSongFile(path);
  tracker = std::make_unique<TrackerSession>("record");
  ASSERT_TRUE(tracker->Start({path}, "File Loaded...") && tracker->FocusTracker());
  const size_t from = tracker->FramesNow();
  const auto pressed = std::chrono::steady_clock::now();
  // Space in the same update as F2 would switch to Editing: it goes once the
  // song is seen playing (a busy machine can hold an update back).
  tracker->Keys({"F2"}, ms(0));
  ASSERT_EQ(tracker->WaitForStatus("Playing..."), "Playing...");
  tracker->Keys({"space"}, ms(0));
  ASSERT_EQ(tracker->WaitForStatus("Recording..."), "Recording...");
  const int moments[] = {400, 750, 1100, 1450};  // ms after F2: lines 6 to 24
  for (int at : moments) {
    std::this_thread::sleep_until(pressed + ms(at));
    tracker->Keys({"q"}, ms(0));
  }
  std::this_thread::sleep_until(pressed + ms(1700));  // before line 00 comes again
  tracker->Keys({"F2"});
  ASSERT_EQ(tracker->WaitForStatus("Editing..."), "Editing...");

  const std::vector<size_t> onsets = OnsetsSince(from);
  ASSERT_EQ(onsets.size(), 1u + std::size(moments));
  const double rowFrames = 1.0 * kTicksPerRow * kCaptureRate / kTicksPerSecond;
  std::vector<int> heard, written;
  for (size_t i = 1; i < onsets.size(); ++i)
    heard.push_back(static_cast<int>(std::floor((onsets[i] - onsets[0]) / rowFrames + 0.5)));
  for (int line = 1; line < kPatternRows; ++line)
    if (tracker->NoteName(line + 1, 1) == "C-3") written.push_back(line);
  std::string lines;
  for (int line : written) lines += " " + std::to_string(line);
  ASSERT_EQ(written.size(), heard.size()) << "written on" << lines;
  for (size_t i = 0; i < heard.size(); ++i)
    EXPECT_LE(std::abs(written[i] - heard[i]), 1)
        << "note " << i << " written on line " << written[i] << ", sounded on " << heard[i];
}

}  // namespace
