// Scenarios 3 and 4: what the tracker plays, captured through OpenAL Soft's
// wave backend. Notes are checked against the concert pitch of the name the
// screen shows for them (A-4 = 440 Hz); rows against ticksPerRow / 51 s.
#include <gtest/gtest.h>

#include <thread>

#include "tests/e2e/audio_analysis.h"
#include "tests/e2e/tracker_session.h"

namespace {

using ms = std::chrono::milliseconds;

// Spinner halves: the minus control is the left 16 pixels of the image at
// (x, y), the plus control the next 16.
struct SpinnerAt {
  int x, y;
  int minusX() const { return x + 8; }
  int plusX() const { return x + 24; }
  int clickY() const { return y + 8; }
};
constexpr SpinnerAt kOctave{473, 360}, kSongSpeed{473, 372}, kInstrument{561, 144}, kWav{561, 168},
    kEnv{561, 204};

double Seconds(size_t frames) { return frames / double(kCaptureRate); }

TEST(E2eSound, PlayedNotesHaveTheirPitchesAndRowTiming) {
  TrackerSession tracker("sound");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Click(kSongSpeed.minusX(), kSongSpeed.clickY());  // 4 -> 3 ticks per row
  tracker.Keys({"space"});
  ASSERT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");

  // Sustained notes (volume f) on lines 1, 5, 9 at entry octave 2 and on
  // line 13 at octave 3.
  tracker.Keys({"q", "Right", "Up", "f", "Left", "Down", "Down", "Down",
                "e", "Right", "Up", "f", "Left", "Down", "Down", "Down",
                "t", "Right", "Up", "f", "Left", "Down", "Down", "Down"});
  tracker.Click(kOctave.plusX(), kOctave.clickY());
  tracker.Keys({"z", "Right", "Up", "f", "Left"});
  ASSERT_EQ(tracker.WaitForText("notes_entered", "A-4", [&] { return tracker.NoteName(13, 1); }),
            "A-4");
  const int lines[] = {1, 5, 9, 13};
  std::vector<std::string> names;
  for (int line : lines) {
    names.push_back(tracker.NoteName(line, 1));
    EXPECT_EQ(tracker.VolumeDigit(line, 1), "f") << "line " << line;
  }
  ASSERT_EQ(names, (std::vector<std::string>{"C-3", "E-3", "G-3", "A-4"}));
  ASSERT_EQ(tracker.Text(385, 372, 7, kPanel), " SPD:03");
  EXPECT_EQ(tracker.Text(385, 360, 7, kPanel), " OCT:03");
  const int ticksPerRow = 3;

  size_t playFrom = tracker.FramesNow();
  auto pressed = std::chrono::steady_clock::now();
  tracker.Keys({"F1"});
  // One pass of the 32-row pattern lasts 32 x 3 / 51 s = 1.88 s; play into
  // the second pass. No screenshots meanwhile: they cost the tracker frames.
  std::this_thread::sleep_until(pressed + ms(2600));
  EXPECT_EQ(tracker.WaitForStatus("Playing..."), "Playing...");
  size_t stopAt = tracker.FramesNow();
  tracker.Keys({"F1"});
  // Stopping returns to the mode before playing.
  EXPECT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");
  TrackerSession::Sleep(ms(800));

  Capture audio;
  ASSERT_TRUE(tracker.ReadAudio(audio));
  ASSERT_EQ(audio.rate, kCaptureRate);
  std::vector<double> hz;
  for (const std::string& name : names) hz.push_back(NoteNameHz(name));
  std::vector<NoteRun> runs = TrackNotes(audio.samples, playFrom, stopAt, audio.rate, hz,
                                         static_cast<size_t>(0.03 * audio.rate));
  std::string found;
  for (const NoteRun& r : runs)
    found += names[r.note] + "@" + std::to_string(Seconds(r.begin - playFrom)).substr(0, 5) + " ";
  std::printf("note runs after F1: %s\n", found.c_str());
  ASSERT_GE(runs.size(), 5u) << found;
  for (size_t i = 0; i < 5; ++i) ASSERT_EQ(runs[i].note, static_cast<int>(i % 4)) << found;

  for (size_t i = 0; i < 4; ++i) {
    size_t length = runs[i].end - runs[i].begin;
    double pitch = EstimatePitch(audio.samples, runs[i].begin + length / 5,
                                 runs[i].end - length / 5, audio.rate);
    std::printf("%s: %.2f Hz (expected %.2f)\n", names[i].c_str(), pitch, hz[i]);
    EXPECT_NEAR(pitch, hz[i], hz[i] * 0.01) << names[i];
  }
  // Notes four rows apart; a single gap may be off by a late frame or two
  // of a busy machine, a whole pass of the pattern hardly at all.
  const double row = ticksPerRow / 51.0, tick = 1 / 51.0;
  for (size_t i = 0; i + 1 < runs.size(); ++i) {
    if (runs[i + 1].note != (runs[i].note + 1) % 4) continue;
    double gap = Seconds(runs[i + 1].begin - runs[i].begin);
    double rows = runs[i].note == 3 ? 20 : 4;  // A-4 holds to the end of the pattern
    EXPECT_NEAR(gap, rows * row, 3 * tick)
        << names[runs[i].note] << " to " << names[runs[i + 1].note] << ": " << found;
  }
  double pass = Seconds(runs[4].begin - runs[0].begin);
  std::printf("32 rows took %.4f s (expected %.4f)\n", pass, 32 * row);
  EXPECT_NEAR(pass, 32 * row, 32 * row * 0.02);

  // Sounding before the second F1, silent from shortly after it.
  EXPECT_GT(Rms(audio.samples, stopAt - audio.rate * 4 / 10, stopAt - audio.rate / 20), 0.02);
  size_t quietFrom = stopAt + static_cast<size_t>(0.3 * audio.rate);
  ASSERT_GT(audio.samples.size(), quietFrom + audio.rate / 4) << "capture too short";
  EXPECT_LT(PeakAbs(audio.samples, quietFrom, audio.samples.size()), 0.002f)
      << "still sounding " << Seconds(quietFrom - stopAt) << " s after F1 stopped it";
}

TEST(E2eInstruments, SpinnersChangeThePanelAndTheWaveformChangesTheSound) {
  TrackerSession tracker("instruments");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(tracker.FocusTracker());
  ASSERT_TRUE(tracker.Shot("panel"));
  ASSERT_EQ(tracker.PanelLine(168), "         WAV:01");
  tracker.Click(kEnv.plusX(), kEnv.clickY(), 4);
  ASSERT_EQ(tracker.WaitForText("env", "         ENV:05", [&] { return tracker.PanelLine(204); }),
            "         ENV:05");

  // Standby: a note key only previews. ENV 5 fades it out in 50 updates.
  size_t first = tracker.FramesNow();
  tracker.Keys({"q"});
  TrackerSession::Sleep(ms(1300));
  tracker.Click(kWav.plusX(), kWav.clickY(), 3);
  ASSERT_EQ(tracker.WaitForText("wav", "         WAV:04", [&] { return tracker.PanelLine(168); }),
            "         WAV:04");
  size_t second = tracker.FramesNow();
  tracker.Keys({"q"});
  TrackerSession::Sleep(ms(900));

  // Values belong to the instrument: number 2 has its own (clamped) ones.
  tracker.Click(kInstrument.plusX(), kInstrument.clickY());
  EXPECT_EQ(
      tracker.WaitForText("instrument2", "  INSTRUMENT:02", [&] { return tracker.PanelLine(144); }),
      "  INSTRUMENT:02");
  EXPECT_EQ(tracker.PanelLine(168), "         WAV:01");
  EXPECT_EQ(tracker.PanelLine(204), "         ENV:01");
  tracker.Click(kInstrument.minusX(), kInstrument.clickY());
  EXPECT_EQ(
      tracker.WaitForText("instrument1", "  INSTRUMENT:01", [&] { return tracker.PanelLine(144); }),
      "  INSTRUMENT:01");
  EXPECT_EQ(tracker.PanelLine(168), "         WAV:04");
  EXPECT_EQ(tracker.PanelLine(204), "         ENV:05");

  Capture audio;
  ASSERT_TRUE(tracker.ReadAudio(audio));
  const double c3 = NoteNameHz("C-3");  // "q" at entry octave 2
  size_t onsets[2] = {FindOnset(audio.samples, first, 0.01f),
                      FindOnset(audio.samples, second, 0.01f)};
  ASSERT_LT(onsets[0], second) << "no sound from the first preview";
  ASSERT_LT(onsets[1], audio.samples.size()) << "no sound from the second preview";
  std::vector<double> profiles[2];
  for (int k = 0; k < 2; ++k) {
    size_t from = onsets[k] + audio.rate / 50, to = onsets[k] + audio.rate * 35 / 100;
    double pitch = EstimatePitch(audio.samples, from, to, audio.rate);
    EXPECT_NEAR(pitch, c3, c3 * 0.01) << "preview " << k + 1;
    profiles[k] = HarmonicProfile(audio.samples, from, to, audio.rate, c3, 10);
  }
  std::string shown;
  for (int k = 0; k < 2; ++k) {
    shown += k == 0 ? "WAV 1:" : "\nWAV 4:";
    for (double v : profiles[k]) shown += " " + std::to_string(v).substr(0, 4);
  }
  std::printf("harmonic profiles\n%s\n", shown.c_str());
  EXPECT_GT(ProfileDistance(profiles[0], profiles[1]), 0.2) << shown;
}

}  // namespace
