// The sound settings heard through kvtr render: held notes of every
// waveform at every octave from C-0 to G-5 (the highest), their spectra
// split into the note's harmonics and what lies between them. clean must be
// the band-limited wave and nothing else, chip the staircase without
// anything folded back, classic the very samples the tracker always made.
#include <gtest/gtest.h>

#include <cstdint>

#include "audio/tick_frames.h"
#include "render/render_test_support.h"
#include "render/spectrum_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

using namespace render_test;
using spectrum::Db;

namespace {

constexpr int kRate = 44100;
constexpr size_t kPoints = 32768;  // 0.74 s, from 0.5 s after the note starts

std::vector<double> WaveCycle(const std::string& name) {
  AudioFile f;
  EXPECT_TRUE(ReadAudioFile(std::string(KVTR_DATA_DIR) + "/" + name, &f)) << name;
  return std::vector<double>(f.samples.begin(), f.samples.end());
}

// One cycle of what WAV `wav` (1..6) plays: WAV 1 - 3 are a ramp and the saw
// together (PWM 0 keeps them in step).
std::vector<double> IdealCycle(int wav) {
  const char* primary[] = {"",           "ramp_b_64.wav", "ramp_c_64.wav", "ramp_64.wav",
                           "tri_64.wav", "ramp_b_64.wav", "fx2b.wav"};
  std::vector<double> c = WaveCycle(primary[wav]);
  if (wav <= 3) {
    const std::vector<double> saw = WaveCycle("saw_64.wav");
    for (size_t i = 0; i < c.size(); ++i) c[i] += saw[i];
  }
  return c;
}

struct Note {
  const char* name;
  char16_t key;
  int octave;
  int n;  // 12 x octave + key index
};
const Note kNotes[] = {{"C-2", u'y', 2, 24}, {"C-4", u'y', 4, 48}, {"G-5", u'b', 5, 67}};
// Every octave from the lowest note to the highest.
const Note kOctaves[] = {{"C-0", u'y', 0, 0},  {"C-1", u'y', 1, 12}, {"C-2", u'y', 2, 24},
                         {"C-3", u'y', 3, 36}, {"C-4", u'y', 4, 48}, {"C-5", u'y', 5, 60},
                         {"G-5", u'b', 5, 67}};

// WAV `wav` held at `note` (loudest digit, a short fade that then holds),
// rendered with `sound`; the samples.
std::vector<float> HeldNote(const TempDir& dir, int wav, const Note& note, const char* sound,
                            const std::string& binary = KVTR_BINARY) {
  BlankSong(1, 16);
  SetInstrument(1, wav, 0, 1);
  PutNote(1, 0, note.key, note.octave, 0xf, 1);
  const std::string song = dir.File("held.dat"), out = dir.File("held.wav");
  SaveSongFile(song);
  std::vector<std::string> argv = {binary, "render", song, "-o", out};
  if (sound) argv.insert(argv.end(), {"--sound", sound});
  ChildProcess child(argv, {"DISPLAY=", "ALSOFT_DRIVERS=", "ALSOFT_CONF=/nonexistent"});
  child.CloseInput();
  EXPECT_EQ(child.Wait(60), 0) << child.err();
  AudioFile f;
  EXPECT_TRUE(ReadAudioFile(out, &f));
  return f.samples;
}

spectrum::Split Analyse(const std::vector<float>& x, double hz, int lastCounted) {
  return spectrum::SplitHarmonics(spectrum::PowerSpectrum(x, kRate / 2, kPoints), kPoints, kRate,
                                  hz, lastCounted);
}

// The largest difference in dB between the measured harmonics and the
// ideal ones (both against their fundamental), over harmonics up to
// `highest` below `belowHz` that the ideal wave carries at -40 dB or more.
double WorstHarmonic(const spectrum::Split& s, const std::vector<double>& ideal, double hz,
                     int highest, double belowHz, int* at) {
  double strongest = 0;
  for (size_t h = 1; h < ideal.size(); ++h) strongest = std::max(strongest, ideal[h]);
  double worst = 0;
  for (int h = 1; h <= highest && h * hz < belowHz; ++h) {
    if (ideal[static_cast<size_t>(h)] < strongest * 1e-4) continue;
    const double d = Db(s.harmonics[static_cast<size_t>(h)] / s.harmonics[1]) -
                     Db(ideal[static_cast<size_t>(h)] / ideal[1]);
    if (std::fabs(d) > std::fabs(worst)) {
      worst = d;
      *at = h;
    }
  }
  return worst;
}

TEST(SoundSetting, CleanPlaysTheBandLimitedWaveAndNothingElse) {
  TempDir dir;
  for (int wav = 1; wav <= 6; ++wav) {
    // The smooth wave through the cycle's 64 samples: the harmonic at half
    // their rate counts once, as the series that passes through them has it.
    std::vector<double> ideal = spectrum::CycleHarmonics(IdealCycle(wav));
    ideal[32] /= 4;
    for (const Note& note : kOctaves) {
      SCOPED_TRACE(::testing::Message() << "WAV " << wav << " " << note.name);
      const double hz = NoteHz(note.n);
      const spectrum::Split s = Analyse(HeldNote(dir, wav, note, "clean"), hz, 32);
      EXPECT_LE(Db((s.beyond + s.between) / s.inside), -70.0) << "outside harmonics 1 - 32";
      int at = 0;
      EXPECT_LE(std::fabs(WorstHarmonic(s, ideal, hz, 32, 16000, &at)), 1.0) << "harmonic " << at;
    }
  }
}

// The noise is no cycle: at C-2 it holds everything up to half its rate of
// 16 744 Hz, and what the resampler lets through above that is folded.
TEST(SoundSetting, CleanNoiseFoldsNothingBack) {
  TempDir dir;
  const std::vector<float> x = HeldNote(dir, 7, kNotes[0], "clean");
  const std::vector<double> power = spectrum::PowerSpectrum(x, kRate / 2, kPoints);
  double below = 0, above = 0;
  for (size_t k = 1; k < power.size(); ++k) {
    const double f = static_cast<double>(k) * kRate / kPoints;
    (f < 8000 ? below : f > 9000 ? above : below) += f < 8000 || f > 9000 ? power[k] : 0;
  }
  EXPECT_LE(Db(above / below), -60.0);
  const std::vector<float> classic = HeldNote(dir, 7, kNotes[0], "classic");
  const std::vector<double> old = spectrum::PowerSpectrum(classic, kRate / 2, kPoints);
  double oldBelow = 0, oldAbove = 0;
  for (size_t k = 1; k < old.size(); ++k) {
    const double f = static_cast<double>(k) * kRate / kPoints;
    if (f < 8000) oldBelow += old[k];
    if (f > 9000) oldAbove += old[k];
  }
  EXPECT_GT(Db(oldAbove / oldBelow), -40.0) << "the classic sound folds plenty";
}

TEST(SoundSetting, ChipPlaysTheStaircaseWithoutAliasing) {
  TempDir dir;
  for (int wav = 1; wav <= 6; ++wav) {
    // Each sample held for a 64th of the cycle: harmonic h is the cycle's
    // harmonic h mod 64 shaped by the hold, sin(pi h / 64) / (pi h / 64).
    const std::vector<double> cycle = spectrum::CycleHarmonics(IdealCycle(wav));
    std::vector<double> ideal(1001);
    for (int h = 1; h <= 1000; ++h) {
      int m = h % 64;
      if (m > 32) m = 64 - m;
      const double x = spectrum::kPi * h / 64;
      ideal[static_cast<size_t>(h)] = cycle[static_cast<size_t>(m)] * std::pow(std::sin(x) / x, 2);
    }
    for (const Note& note : kOctaves) {
      SCOPED_TRACE(::testing::Message() << "WAV " << wav << " " << note.name);
      const double hz = NoteHz(note.n);
      const spectrum::Split s = Analyse(HeldNote(dir, wav, note, "chip"), hz, 1000);
      EXPECT_LE(Db(s.between / (s.inside + s.beyond)), -70.0) << "folded, inharmonic";
      // Within 1 dB up to 16 kHz, where OpenAL Soft's 24-point resampler,
      // which keeps the folding out, begins to roll off.
      int at = 0;
      EXPECT_LE(std::fabs(WorstHarmonic(s, ideal, hz, 1000, 16000, &at)), 1.0) << "harmonic " << at;
    }
  }
}

// Four voices in unison at volume 8, as loud as the pulse pairs get (a wide
// PWM sweeps them to their narrowest): below full scale in every setting
// without the output limiter, the band-limited edges' overshoot included.
TEST(SoundSetting, EverySettingKeepsTheHeadroom) {
  TempDir dir;
  for (const char* sound : {"clean", "chip", "classic"}) {
    for (int wav = 1; wav <= 7; ++wav) {
      BlankSong(1, 4);
      SetInstrument(1, wav, wav <= 3 ? 255 : 0, 255);
      for (int v = 1; v <= kVoices; ++v) PutNote(v, 0, u'y', 2, 8, 1);
      const std::string song = dir.File("unison.dat"), out = dir.File("unison.wav");
      SaveSongFile(song);
      ChildProcess child({KVTR_BINARY, "render", song, "-o", out, "--sound", sound, "--no-limiter",
                          "--bits", "32f"},
                         {"DISPLAY=", "ALSOFT_DRIVERS=", "ALSOFT_CONF=/nonexistent"});
      child.CloseInput();
      ASSERT_EQ(child.Wait(60), 0) << child.err();
      AudioFile f;
      ASSERT_TRUE(ReadAudioFile(out, &f));
      EXPECT_LT(Peak(f.samples), 1.0f) << sound << ", WAV " << wav;
      EXPECT_GT(Peak(f.samples), 0.3f) << sound << ", WAV " << wav;
    }
  }
}

float LargestStep(const std::vector<float>& x, size_t from, size_t to) {
  float largest = 0;
  for (size_t i = std::max<size_t>(from, 1); i < to && i < x.size(); ++i)
    largest = std::max(largest, std::fabs(x[i] - x[i - 1]));
  return largest;
}

// A note stopped by a note-off or by a new note on its voice fades its wave
// out over 64 frames in clean and chip: what the old note leaves at its end
// (the render less one of the new note alone) moves by no more than the
// wave's own largest step and is gone 64 frames on, and the new note starts
// on its tick exactly as it does from silence.
TEST(SoundSetting, NoteOffAndRetriggerDoNotClick) {
  TempDir dir;
  constexpr int kSpeed = 16;
  const size_t tick = static_cast<size_t>(FramesBeforeTick(2 * kSpeed, kRate));  // row 2
  const auto render = [&](const char* sound) {
    const std::string song = dir.File("stop.dat"), out = dir.File("stop.wav");
    SaveSongFile(song);
    ChildProcess child(
        {KVTR_BINARY, "render", song, "-o", out, "--sound", sound, "--bits", "32f", "--no-limiter"},
        {"DISPLAY=", "ALSOFT_DRIVERS=", "ALSOFT_CONF=/nonexistent"});
    child.CloseInput();
    EXPECT_EQ(child.Wait(60), 0) << child.err();
    AudioFile f;
    EXPECT_TRUE(ReadAudioFile(out, &f));
    return f.samples;
  };
  for (const char* sound : {"clean", "chip"}) {
    for (int wav = 1; wav <= 6; ++wav) {
      for (bool retrigger : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << sound << ", WAV " << wav << (retrigger ? ", a new note" : ", a note-off"));
        BlankSong(1, kSpeed);
        SetInstrument(1, wav, 0, 1);
        if (retrigger) PutNote(1, 2, u'y', 3, 0xf, 1);  // C-3 alone
        const std::vector<float> alone =
            retrigger ? render(sound) : std::vector<float>(static_cast<size_t>(2 * tick), 0.0f);
        PutNote(1, 0, u'c', 3, 0xf, 1);  // E-3, held until row 2
        if (!retrigger) PutNote(1, 2, u'<', 3, 0, 0);
        const std::vector<float> x = render(sound);
        ASSERT_GE(x.size(), 2 * tick);
        std::vector<float> tail(2 * tick);
        for (size_t i = 0; i < tail.size(); ++i) tail[i] = x[i] - alone[i];
        const float own = LargestStep(x, tick - 8000, tick - 200);
        EXPECT_LE(LargestStep(tail, tick - 100, tick + 200), own * 1.01f);
        float after = 0;
        for (size_t i = tick + 64; i < tail.size(); ++i)
          after = std::max(after, std::fabs(tail[i]));
        EXPECT_LT(after, 1e-6f) << "the old note is gone 64 frames after the tick";
        EXPECT_GT(std::fabs(tail[tick + 32]), 0.0f) << "and still fading half way";
      }
    }
  }
}

uint64_t Fnv1a(const std::vector<float>& x) {
  uint64_t hash = 1469598103934665603ull;
  for (float s : x) {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32768.0f)));
    for (int b = 0; b < 2; ++b) {
      hash ^= (v >> (8 * b)) & 0xff;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

// The hashes of these renders were taken from the tracker as it was before
// the sound settings, mixing each tick in pieces as it does now (the effect
// wave and the noise have been centred since, so they are left out).
TEST(SoundSetting, ClassicIsTheOldSoundBitForBit) {
  TempDir dir;
  const char* binary = std::getenv("KVTR_CLASSIC_REFERENCE");
  const struct {
    int wav;
    Note note;
    uint64_t hash;
  } cases[] = {
      {1, kNotes[0], 0xf7b901f4c55e4632ull},
      {3, kNotes[2], 0x4ae0b2bb3a8ae148ull},
      {4, kNotes[1], 0x48306e01bde41a9cull},
      {5, kNotes[2], 0xb20ccb0f0a42f292ull},
  };
  for (const auto& c : cases) {
    const std::vector<float> x = binary ? HeldNote(dir, c.wav, c.note, nullptr, binary)
                                        : HeldNote(dir, c.wav, c.note, "classic");
    if (binary) {
      std::printf("WAV %d %s: 0x%016llxull\n", c.wav, c.note.name,
                  static_cast<unsigned long long>(Fnv1a(x)));
      continue;
    }
    EXPECT_EQ(Fnv1a(x), c.hash) << "WAV " << c.wav << " " << c.note.name;
  }
}

}  // namespace
