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
// that i x `ticksApart` ticks last from the first note's tick, for the
// best-fitting place of that tick in the 864/865 pattern of a second.
int TickGridError(const std::vector<size_t>& onsets, int ticksApart) {
  int best = 1 << 30;
  for (int phase = 0; phase < kTicksPerSecond; ++phase) {
    int worst = 0;
    for (size_t i = 1; i < onsets.size(); ++i) {
      const int64_t ticks = static_cast<int64_t>(i) * ticksApart;
      const int64_t expected =
          FramesBeforeTick(phase + ticks, kCaptureRate) - FramesBeforeTick(phase, kCaptureRate);
      const int64_t got = static_cast<int64_t>(onsets[i] - onsets[0]);
      worst = std::max(worst, static_cast<int>(std::llabs(got - expected)));
    }
    best = std::min(best, worst);
  }
  return best;
}

std::string Listed(const std::vector<size_t>& onsets) {
  std::string text;
  for (size_t i = 1; i < onsets.size(); ++i)
    text += std::to_string(onsets[i] - onsets[i - 1]) + (i % 12 == 0 ? "\n" : " ");
  return "gaps in frames: " + text;
}

// Plays the saved song from its start in the real tracker for `seconds` and
// returns what was heard from F1 on. `during`, if any, runs while it
// plays, given the time F1 was pressed.
using During = std::function<void(std::chrono::steady_clock::time_point)>;
bool PlayLive(TrackerSession& tracker, const std::string& song, double seconds, Capture& audio,
              size_t& from, const During& during = nullptr) {
  if (!tracker.Start({song}, "File Loaded...") || !tracker.FocusTracker()) return false;
  from = tracker.FramesNow();
  const auto pressed = std::chrono::steady_clock::now();
  tracker.Keys({"F1"}, ms(0));
  if (during) during(pressed);
  std::this_thread::sleep_until(pressed + ms(static_cast<int>(seconds * 1000)));
  // No screenshots while it plays: they cost the tracker time.
  tracker.Keys({"F1"});
  TrackerSession::Sleep(ms(300));
  if (!tracker.ReadAudio(audio) || audio.rate != kCaptureRate) {
    ADD_FAILURE() << "no capture at " << kCaptureRate << " Hz";
    return false;
  }
  return true;
}

// Pitch of the note starting at `onset`, over the eight ticks it clearly
// sounds.
double NotePitch(const std::vector<float>& x, size_t onset) {
  return EstimatePitch(x, onset, onset + FramesBeforeTick(8, kCaptureRate), kCaptureRate);
}

TEST(LivePlayback, NotesStartExactlyOnTheirTicks) {
  TempDir dir;
  const int positions = 3;
  const std::string song = SaveEvenlySpacedSong(dir, positions);
  TrackerSession tracker("live_ticks");
  Capture audio;
  size_t from = 0;
  ASSERT_TRUE(PlayLive(tracker, song, SecondsOfSong(positions) + 0.2, audio, from));

  const std::vector<size_t> onsets = OnsetsAfterSilence(audio.samples, from, audio.samples.size(),
                                                        kOnsetThreshold, kSilenceBefore);
  std::printf("%zu notes, %s\n", onsets.size(), Listed(onsets).c_str());
  ASSERT_GE(onsets.size(), static_cast<size_t>(positions * kNotesPerPattern));
  // 12 ticks are 10 376.47 frames: gaps of 10 376 and 10 377 in the
  // pattern of the ticks' carried fraction.
  EXPECT_LE(TickGridError(onsets, kTicksApart), 1) << Listed(onsets);
}

TEST(LivePlayback, AgreesWithTheCommandLineRender) {
  TempDir dir;
  const int positions = 2;
  const std::string song = SaveEvenlySpacedSong(dir, positions);
  TrackerSession tracker("live_and_render");
  Capture live;
  size_t from = 0;
  ASSERT_TRUE(PlayLive(tracker, song, SecondsOfSong(positions), live, from));
  // The command line with the tracker's OpenAL Soft settings (resampler,
  // limiter), as the export test does.
  ChildProcess cli({KVTR_BINARY, "render", song, "-o", dir.File("render.wav")},
                   {"ALSOFT_CONF=" + tracker.artifactDir() + "/wave.conf"});
  cli.CloseInput();
  ASSERT_EQ(cli.Wait(60.0), 0) << cli.err();
  AudioFile rendered;
  ASSERT_TRUE(ReadAudioFile(dir.File("render.wav"), &rendered));
  ASSERT_EQ(rendered.rate, kCaptureRate);
  // The file starts on the first note's tick: silence before it, as live.
  rendered.samples.insert(rendered.samples.begin(), kSilenceBefore, 0.0f);

  const std::vector<size_t> liveOnsets =
      OnsetsAfterSilence(live.samples, from, live.samples.size(), kOnsetThreshold, kSilenceBefore);
  const std::vector<size_t> fileOnsets = OnsetsAfterSilence(
      rendered.samples, 0, rendered.samples.size(), kOnsetThreshold, kSilenceBefore);
  const size_t notes = static_cast<size_t>(positions * kNotesPerPattern);
  ASSERT_EQ(fileOnsets.size(), notes) << Listed(fileOnsets);
  ASSERT_GE(liveOnsets.size(), notes) << Listed(liveOnsets);
  EXPECT_EQ(fileOnsets[0], kSilenceBefore) << "the file starts with the first note";
  for (size_t i = 0; i < notes; ++i) {
    SCOPED_TRACE("note " + std::to_string(i + 1));
    const int64_t liveAt = static_cast<int64_t>(liveOnsets[i] - liveOnsets[0]);
    const int64_t fileAt = static_cast<int64_t>(fileOnsets[i] - fileOnsets[0]);
    // The two may start at different places of the ticks' 864/865 pattern.
    EXPECT_LE(std::llabs(liveAt - fileAt), 1) << liveAt << " live, " << fileAt << " in the file";
    const double expected = NoteNameHz(kPitches[i % 4].name);
    const double livePitch = NotePitch(live.samples, liveOnsets[i]);
    const double filePitch = NotePitch(rendered.samples, fileOnsets[i]);
    EXPECT_NEAR(livePitch, filePitch, filePitch * 0.002);
    EXPECT_NEAR(filePitch, expected, expected * 0.005) << kPitches[i % 4].name;
  }
}

// The tracker stopped for 300 ms in the middle of the song (as by a slow
// frame or a dialog): the queued ticks play out, the output runs dry and
// restarts, and the notes after it keep their spacing as exactly as before.
TEST(LivePlayback, NotesAfterAStallKeepTheirSpacing) {
  TempDir dir;
  const int positions = 4;
  const std::string song = SaveEvenlySpacedSong(dir, positions);
  TrackerSession tracker("live_stall");
  Capture audio;
  size_t from = 0;
  ASSERT_TRUE(PlayLive(tracker, song, SecondsOfSong(positions), audio, from, [&](auto pressed) {
    std::this_thread::sleep_until(pressed + ms(2500));
    tracker.display().HoldServer(300);
  }));

  const std::vector<size_t> onsets = OnsetsAfterSilence(audio.samples, from, audio.samples.size(),
                                                        kOnsetThreshold, kSilenceBefore);
  std::printf("%zu notes, %s\n", onsets.size(), Listed(onsets).c_str());
  // Gaps off the 12-tick grid come from the stall alone: the silence it
  // left and, when it fell inside a note, that note resuming after it.
  const double nominal =
      static_cast<double>(FramesBeforeTick(kTicksApart * kTicksPerSecond, kCaptureRate)) /
      kTicksPerSecond;
  std::vector<size_t> breaks;
  for (size_t i = 1; i < onsets.size(); ++i)
    if (std::fabs(static_cast<double>(onsets[i] - onsets[i - 1]) - nominal) > 2)
      breaks.push_back(i);
  ASSERT_FALSE(breaks.empty()) << "no stall heard: " << Listed(onsets);
  ASSERT_LE(breaks.back() - breaks.front(), 1u) << Listed(onsets);
  const std::vector<size_t> before(onsets.begin(), onsets.begin() + breaks.front());
  const std::vector<size_t> after(onsets.begin() + breaks.back(), onsets.end());
  EXPECT_GE(before.size(), 8u);
  ASSERT_GE(after.size(), 12u);
  EXPECT_LE(TickGridError(before, kTicksApart), 1) << Listed(before);
  EXPECT_LE(TickGridError(after, kTicksApart), 1) << Listed(after);
  if (breaks.size() == 2) {
    // A note cut by the stall resumes faded in, not with a click.
    const size_t resumed = onsets[breaks.front()];
    const float first = std::fabs(audio.samples[resumed]);
    const float level = PeakAbs(audio.samples, resumed, resumed + kCaptureRate / 100);
    EXPECT_LT(first, level / 4) << "resumed at " << first << " of a level of " << level;
  }
}

}  // namespace
