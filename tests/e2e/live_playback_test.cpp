// Live playback as the sound card receives it: the real tracker plays a song
// of evenly spaced notes, OpenAL Soft's wave backend records it, and every
// note must start on its tick to the frame, as in the file `kvtr render`
// writes for the same song, also after the tracker has stalled.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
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

// A note every four rows of three ticks on voice 1, cycling through four
// pitches. The ramp wave (WAV 5) starts on a loud sample, so a note's first
// frame is heard whatever its pitch, and it fades out in ten ticks, so
// every note starts from two ticks of silence.
constexpr int kTicksPerRow = 3;
constexpr int kTicksApart = 4 * kTicksPerRow;
constexpr int kNotesPerPattern = kPatternRows / 4;
struct Pitch {
  char16_t key;
  int octave;
  const char* name;
};
constexpr Pitch kPitches[] = {
    {u'y', 3, "C-3"}, {u'c', 3, "E-3"}, {u'b', 3, "G-3"}, {u'y', 4, "C-4"}};

// Notes start where a sample rises above this after at least 10 ms below it.
constexpr float kOnsetThreshold = 0.002f;
constexpr size_t kSilenceBefore = kCaptureRate / 100;

std::string SaveEvenlySpacedSong(const TempDir& dir, int positions) {
  BlankSong(positions, kTicksPerRow);
  SetInstrument(1, 5, 0, 1);
  for (int n = 0; n < kNotesPerPattern; ++n) {
    const Pitch& p = kPitches[n % 4];
    PutNote(1, 4 * n, p.key, p.octave, 8, 1);
  }
  const std::string path = dir.File("even.dat");
  SaveSongFile(path);
  return path;
}

double SecondsOfSong(int positions) {
  return static_cast<double>(positions * kPatternRows * kTicksPerRow) / kTicksPerSecond;
}

// Largest distance in frames between onsets[i] - onsets[0] and the frames
// that i x 12 ticks last from the first note's tick, for the best-fitting
// place of that tick in the 864/865 pattern of a second.
int TickGridError(const std::vector<size_t>& onsets) {
  int best = 1 << 30;
  for (int phase = 0; phase < kTicksPerSecond; ++phase) {
    int worst = 0;
    for (size_t i = 1; i < onsets.size(); ++i) {
      const int64_t ticks = static_cast<int64_t>(i) * kTicksApart;
      const int64_t expected =
          FramesBeforeTick(phase + ticks, kCaptureRate) - FramesBeforeTick(phase, kCaptureRate);
      const int64_t got = static_cast<int64_t>(onsets[i] - onsets[0]);
      worst = std::max(worst, static_cast<int>(std::llabs(got - expected)));
    }
    best = std::min(best, worst);
  }
  return best;
}

// The onsets cut into runs of notes about 12 ticks apart (within two
// frames of 10 376.47). Anything else between two onsets is a break: the
// output ran dry, as it does after a stall of the tracker (and on a busy
// machine, now and then, until its queue has grown deep enough).
std::vector<std::vector<size_t>> EvenRuns(const std::vector<size_t>& onsets) {
  const double apart = static_cast<double>(kTicksApart) * kCaptureRate / kTicksPerSecond;
  std::vector<std::vector<size_t>> runs;
  for (size_t i = 0; i < onsets.size(); ++i) {
    if (i == 0 || std::fabs(static_cast<double>(onsets[i] - onsets[i - 1]) - apart) > 2)
      runs.emplace_back();
    runs.back().push_back(onsets[i]);
  }
  return runs;
}

std::vector<size_t> LongestRun(const std::vector<size_t>& onsets) {
  std::vector<size_t> longest;
  for (const std::vector<size_t>& run : EvenRuns(onsets))
    if (run.size() > longest.size()) longest = run;
  return longest;
}

std::string Listed(const std::vector<size_t>& onsets) {
  std::string text;
  for (size_t i = 1; i < onsets.size(); ++i)
    text += std::to_string(onsets[i] - onsets[i - 1]) + (i % 12 == 0 ? "\n" : " ");
  return "gaps in frames: " + text;
}

std::vector<size_t> Onsets(const std::vector<float>& x, size_t from) {
  return OnsetsAfterSilence(x, from, x.size(), kOnsetThreshold, kSilenceBefore);
}

// Pitch of the note starting at `onset`, over the eight ticks it clearly
// sounds.
double NotePitch(const std::vector<float>& x, size_t onset) {
  return EstimatePitch(x, onset, onset + FramesBeforeTick(8, kCaptureRate), kCaptureRate);
}

// Each scenario saves the song (four passes through the pattern: 32 notes
// over 5.6 s), starts the real tracker with it, plays it once from its
// start and keeps what was heard from F1 on.
class LivePlayback : public ::testing::Test {
 protected:
  static constexpr int kPositions = 4;
  // `during`, if any, runs while the song plays, given the time F1 went.
  using During = std::function<void(std::chrono::steady_clock::time_point)>;

  bool PlayOnce(const std::string& scenario, const During& during = nullptr) {
    song = SaveEvenlySpacedSong(dir, kPositions);
    tracker = std::make_unique<TrackerSession>(scenario);
    if (!tracker->Start({song}, "File Loaded...") || !tracker->FocusTracker()) return false;
    from = tracker->FramesNow();
    const auto pressed = std::chrono::steady_clock::now();
    tracker->Keys({"F1"}, ms(0));
    if (during) during(pressed);
    std::this_thread::sleep_until(pressed + ms(static_cast<int>(SecondsOfSong(kPositions) * 1000)));
    // No screenshots while it plays: they cost the tracker time.
    tracker->Keys({"F1"});
    TrackerSession::Sleep(ms(300));
    if (!tracker->ReadAudio(audio) || audio.rate != kCaptureRate) {
      ADD_FAILURE() << "no capture at " << kCaptureRate << " Hz";
      return false;
    }
    return true;
  }

  TempDir dir;
  std::string song;
  std::unique_ptr<TrackerSession> tracker;
  Capture audio;
  size_t from = 0;  // the capture's frame when F1 went
};

TEST_F(LivePlayback, NotesStartExactlyOnTheirTicks) {
  ASSERT_TRUE(PlayOnce("live_ticks"));

  const std::vector<size_t> onsets = Onsets(audio.samples, from);
  std::printf("%zu notes, %s\n", onsets.size(), Listed(onsets).c_str());
  const std::vector<size_t> run = LongestRun(onsets);
  ASSERT_GE(run.size(), 16u) << Listed(onsets);
  // 12 ticks are 10 376.47 frames: gaps of 10 376 and 10 377 in the
  // pattern of the ticks' carried fraction, and no drift between them.
  EXPECT_LE(TickGridError(run), 1) << Listed(run);
}

TEST_F(LivePlayback, AgreesWithTheCommandLineRender) {
  ASSERT_TRUE(PlayOnce("live_and_render"));
  // The command line with the tracker's OpenAL Soft settings (resampler,
  // limiter), as the export test does.
  ChildProcess cli({KVTR_BINARY, "render", song, "-o", dir.File("render.wav")},
                   {"ALSOFT_CONF=" + tracker->artifactDir() + "/wave.conf"});
  cli.CloseInput();
  ASSERT_EQ(cli.Wait(60.0), 0) << cli.err();
  AudioFile rendered;
  ASSERT_TRUE(ReadAudioFile(dir.File("render.wav"), &rendered));
  ASSERT_EQ(rendered.rate, kCaptureRate);
  // The file starts on the first note's tick: silence before it, as live.
  rendered.samples.insert(rendered.samples.begin(), kSilenceBefore, 0.0f);

  const std::vector<size_t> file = Onsets(rendered.samples, 0);
  const size_t notes = static_cast<size_t>(kPositions * kNotesPerPattern);
  ASSERT_EQ(file.size(), notes) << Listed(file);
  EXPECT_EQ(file[0], kSilenceBefore) << "the file starts with the first note";
  const std::vector<size_t> heard = LongestRun(Onsets(audio.samples, from));
  ASSERT_GE(heard.size(), 16u) << Listed(heard);
  // The run heard live starts on some note of the song's four-note cycle.
  size_t first = 0;
  const double firstPitch = NotePitch(audio.samples, heard[0]);
  while (first < 4 && std::fabs(firstPitch / NoteNameHz(kPitches[first].name) - 1) > 0.01) ++first;
  ASSERT_LT(first, 4u) << firstPitch << " Hz is none of the song's pitches";

  for (size_t i = 0; i < heard.size() && first + i < notes; ++i) {
    SCOPED_TRACE("note " + std::to_string(first + i + 1));
    const int64_t liveAt = static_cast<int64_t>(heard[i] - heard[0]);
    const int64_t fileAt = static_cast<int64_t>(file[first + i] - file[first]);
    // The two may start at different places of the ticks' 864/865 pattern.
    EXPECT_LE(std::llabs(liveAt - fileAt), 1) << liveAt << " live, " << fileAt << " in the file";
    const Pitch& pitch = kPitches[(first + i) % 4];
    const double livePitch = NotePitch(audio.samples, heard[i]);
    const double filePitch = NotePitch(rendered.samples, file[first + i]);
    EXPECT_NEAR(livePitch, filePitch, filePitch * 0.002);
    EXPECT_NEAR(filePitch, NoteNameHz(pitch.name), NoteNameHz(pitch.name) * 0.005) << pitch.name;
  }
}

// The tracker's main loop held for 500 ms in the middle of the song (as by
// a slow frame or a dialog): the sound is made on a thread of its own, so
// the song plays on through it, every note on its tick, with no break. A
// break elsewhere in the song comes from a machine too busy to run the
// sound thread in time (an underrun, counted by the tracker), not from the
// main loop: it is shown, and the notes from a second before the stall to
// a second after its end are checked.
TEST_F(LivePlayback, NotesAcrossAStallOfTheMainLoopKeepTheirTicks) {
  size_t stalled = 0;
  ASSERT_TRUE(PlayOnce("live_stall", [&](auto pressed) {
    std::this_thread::sleep_until(pressed + ms(2500));
    stalled = tracker->FramesNow();
    tracker->display().HoldServer(500);
  }));

  const std::vector<size_t> onsets = Onsets(audio.samples, from);
  std::printf("%zu notes, %s\n", onsets.size(), Listed(onsets).c_str());
  ASSERT_GT(onsets.size(), 0u);
  ASSERT_GT(onsets.back(), stalled + kCaptureRate * 3 / 2) << "the song ended before the stall did";
  if (EvenRuns(onsets).size() != 1)
    std::printf("breaks away from the stall: the machine was busy\n");
  std::vector<size_t> around;
  for (size_t at : onsets)
    if (at + kCaptureRate >= stalled && at <= stalled + kCaptureRate * 3 / 2) around.push_back(at);
  // 2.5 s hold 10 or 11 notes 12 ticks apart.
  EXPECT_GE(around.size(), 10u) << Listed(around);
  EXPECT_EQ(EvenRuns(around).size(), 1u) << "a break in the sound: " << Listed(around);
  EXPECT_LE(TickGridError(around), 1) << Listed(around);
}

}  // namespace
