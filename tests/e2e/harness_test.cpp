// Checks of the harness itself, so that a failing scenario points at the
// tracker and not at the measuring tools: pitch and timbre measurement on
// known signals, the lenient WAV reader, the wave-backend capture with a
// stand-in OpenAL program, and answering real zenity dialogs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/e2e/audio_analysis.h"
#include "tests/e2e/private_display.h"
#include "tests/e2e/wav_capture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_window.h"

namespace {

using ms = std::chrono::milliseconds;

enum class Shape { kSquare, kSaw, kTriangle };

// Appends to x, so successive calls build a melody. The phase restarts at zero in each call and
// the sample count is cut down to a whole number.
void AppendTone(std::vector<float>& x, Shape shape, double hz, double seconds, float gain = 0.5f) {
  size_t n = static_cast<size_t>(seconds * kCaptureRate);
  for (size_t i = 0; i < n; ++i) {
    // Taking the phase from the index, not from a running sum, keeps rounding errors from piling
    // up and shifting the pitch.
    double phase = std::fmod(i * hz / kCaptureRate, 1.0);
    // Over one period the square is high, then low; the saw climbs from -1 towards 1; the triangle
    // falls from 1 to -1 at phase 0.5 and climbs back.
    double v = shape == Shape::kSquare ? (phase < 0.5 ? 1 : -1)
               : shape == Shape::kSaw  ? 2 * phase - 1
                                       : 4 * std::fabs(phase - 0.5) - 1;
    x.push_back(static_cast<float>(gain * v));
  }
}

TEST(E2eHarness, NoteNamesGiveConcertPitch) {
  struct Case {
    const char* name;
    double hz;
  } cases[] = {{"A-4", 440.0},   {"C-2", 65.406},  {"C-3", 130.813},
               {"F#3", 184.997}, {"E-5", 659.255}, {"C-0", 16.352},
               {"---", 0},       {"{|}", 0},       {"A-", 0}};
  // Texts that name no complete note must give 0, which the same tolerance checks.
  for (const Case& c : cases) EXPECT_NEAR(NoteNameHz(c.name), c.hz, 0.01) << c.name;
}

TEST(E2eHarness, PitchOfSquareSawAndTriangleWithinATenthOfAPercent) {
  for (Shape shape : {Shape::kSquare, Shape::kSaw, Shape::kTriangle})
    for (double hz : {65.41, 130.81, 196.0, 440.0, 659.26}) {
      std::vector<float> x;
      AppendTone(x, shape, hz, 0.2);
      double got = EstimatePitch(x, 0, x.size(), kCaptureRate);
      // The tolerance scales with the pitch: about 0.07 Hz at 65.41 Hz and 0.66 Hz at 659.26 Hz.
      EXPECT_NEAR(got, hz, hz * 0.001) << "shape " << static_cast<int>(shape);
    }
  // Silence must give exactly 0, not some low pitch guessed from nothing.
  std::vector<float> silence(8000, 0.0f);
  EXPECT_EQ(EstimatePitch(silence, 0, silence.size(), kCaptureRate), 0.0);
}

TEST(E2eHarness, HarmonicProfilesTellWaveformsApartButNotLevels) {
  std::vector<float> saw, sawQuiet, triangle;
  AppendTone(saw, Shape::kSaw, 130.81, 0.3);
  // A fifth of the default gain, so that only the level differs from the first saw.
  AppendTone(sawQuiet, Shape::kSaw, 130.81, 0.3, 0.1f);
  AppendTone(triangle, Shape::kTriangle, 130.81, 0.3);
  auto profile = [](const std::vector<float>& x) {
    return HarmonicProfile(x, 0, x.size(), kCaptureRate, 130.81, 8);
  };
  EXPECT_LT(ProfileDistance(profile(saw), profile(sawQuiet)), 0.01);
  EXPECT_GT(ProfileDistance(profile(saw), profile(triangle)), 0.3);
}

TEST(E2eHarness, NoteTrackFindsNotesAndTheirStarts) {
  // A run's note is an index into this list, so its order decides the expected numbers below.
  std::vector<double> pitches{130.81, 164.81, 196.0, 440.0};
  std::vector<float> x;
  AppendTone(x, Shape::kSaw, 130.81, 0.235);
  AppendTone(x, Shape::kSquare, 164.81, 0.235);
  AppendTone(x, Shape::kSaw, 440.0, 0.5);
  AppendTone(x, Shape::kSaw, 0, 0.2, 0.0f);  // silence
  AppendTone(x, Shape::kTriangle, 196.0, 0.3);
  std::vector<NoteRun> runs = TrackNotes(x, 0, x.size(), kCaptureRate, pitches, 441);
  // Five tones give four runs because silence makes none. The loop indexes four-element arrays, so
  // a wrong count must stop the test here.
  ASSERT_EQ(runs.size(), 4u);
  int expectedNotes[] = {0, 1, 3, 2};
  // Sums of the durations before each note: 0.235 + 0.235 = 0.470, and the last start also counts
  // 0.5 s of saw and 0.2 s of silence, giving 1.170.
  double expectedStarts[] = {0.0, 0.235, 0.470, 1.170};
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].note, expectedNotes[i]) << i;
    EXPECT_NEAR(runs[i].begin / double(kCaptureRate), expectedStarts[i], 0.003) << i;
  }
}

// The wave backend's header sizes are not final while it runs: the reader
// must take the data chunk up to the end of the file, whatever it says.
TEST(E2eHarness, CaptureReaderIgnoresUnfinishedSizes) {
  TempDir dir;
  // The explicit length is needed because the header holds zero bytes: without it the string would
  // end right after "RIFF".
  std::string bytes(
      "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xAC\0\0\x88\x58\x01\0\x02\0\x10\0"
      "data\0\0\0\0",
      44);
  // Samples are scaled by 32768, so 16384 reads back as 0.5 and -32768 as -1.0.
  for (int16_t v : {0, 16384, -32768, 100}) bytes.append(reinterpret_cast<char*>(&v), 2);
  bytes += '\x7f';  // half a frame: not read
  std::string path = dir.Write("capture.wav", bytes);
  Capture c;
  ASSERT_TRUE(ReadCapture(path, c));
  EXPECT_EQ(c.rate, 44100);
  ASSERT_EQ(c.samples.size(), 4u);
  EXPECT_FLOAT_EQ(c.samples[1], 0.5f);
  EXPECT_FLOAT_EQ(c.samples[2], -1.0f);
  EXPECT_EQ(CapturedFrames(path), 4u);
  EXPECT_FALSE(ReadCapture(dir.Write("short.wav", "RIFF"), c));
}

// A stand-in program playing a 64-sample loop through OpenAL: the captured
// tone has the pitch that rate x pitch / 64 promises, and the file grows at
// real-time pace.
TEST(E2eHarness, WaveBackendCapturesWhatAProgramPlays) {
  TempDir dir;
  std::string wav = dir.File("capture.wav"), config = dir.File("wave.conf");
  // The configuration must exist before the player starts, since OpenAL Soft reads it from the
  // path in ALSOFT_CONF.
  ASSERT_TRUE(WriteCaptureConfig(config, wav));
  ChildProcess player;
  ChildProcess::Options options;
  options.environment = EnvironmentWith({{"ALSOFT_CONF", config}, {"ALSOFT_DRIVERS", "wave"}});
  const double loopRate = 64 * 65.40639;  // a 64-sample loop at rate 1.0 sounds C-2
  // The loop rate rounds to 4186, and 4186 x 2.0 / 64 gives the 130.81 Hz expected below.
  ASSERT_TRUE(player.Start(
      {KVTR_TONE_PLAYER, std::to_string(static_cast<int>(loopRate + 0.5)), "2.0", "800"}, options));
  int status = -1;
  ASSERT_TRUE(player.Wait(ms(5000), &status));
  EXPECT_EQ(status, 0);
  Capture c;
  ASSERT_TRUE(ReadCapture(wav, c));
  EXPECT_EQ(c.rate, kCaptureRate);
  EXPECT_EQ(c.channels, 1);
  EXPECT_NEAR(c.samples.size() / double(kCaptureRate), 1.0, 0.3);
  size_t onset = FindOnset(c.samples, 0, 0.01f);
  // Keeps the pitch window inside the capture; it skips the first 1000 frames after the onset and
  // measures the next 7000.
  ASSERT_LT(onset + 8000, c.samples.size());
  EXPECT_NEAR(EstimatePitch(c.samples, onset + 1000, onset + 8000, kCaptureRate), 130.81,
              130.81 * 0.005);
}

// A process that is gone has no stat file, which leaves the line empty. A zombie still has one,
// with state Z after the parenthesised command name, and counts as ended.
bool Alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  return !line.empty() && line.find(") Z") == std::string::npos;
}

// Started programs end with their owner: normally, and also when the test
// process exits without unwinding (where no destructor runs).
TEST(E2eHarness, StartedProgramsDoNotOutliveTheirOwner) {
  pid_t pid = 0;
  {
    ChildProcess sleeper;
    ASSERT_TRUE(sleeper.Start({"sleep", "60"}, {}));
    pid = sleeper.pid();
    EXPECT_TRUE(sleeper.running());
  }
  EXPECT_FALSE(Alive(pid));

  TempDir dir;
  std::string pidFile = dir.File("pid");
  // The statement runs in a child process of the test, whose variables are lost to the parent, so
  // the sleeper's pid comes back through a file.
  EXPECT_EXIT(
      {
        static ChildProcess* leaked = new ChildProcess;
        leaked->Start({"sleep", "60"}, {});
        std::ofstream(pidFile) << leaked->pid();
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  pid_t orphan = static_cast<pid_t>(std::stol(TempDir::Read(pidFile)));
  // The sleeper's end is not synchronous with the exit, so it gets up to 100 x 10 ms, one second.
  for (int i = 0; i < 100 && Alive(orphan); ++i) std::this_thread::sleep_for(ms(10));
  EXPECT_FALSE(Alive(orphan));
}

// Real zenity dialogs, found by their process and answered with xdotool.
class ZenityDialog {
 public:
  explicit ZenityDialog(const std::vector<std::string>& args, const std::string& outFile) {
    std::vector<std::string> argv{"zenity"};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess::Options options;
    // The memory backend keeps the dialog away from the user's stored desktop settings.
    options.environment = EnvironmentWith({{"GSETTINGS_BACKEND", "memory"}});
    options.outputFile = outFile;
    options.errorFile = "/dev/null";
    started_ = displayReady_ && process_.Start(argv, options);
  }
  // Polls for up to 400 x 25 ms, ten seconds, and returns 0 if zenity did not start or showed no
  // window.
  unsigned long Window() {
    for (int i = 0; started_ && i < 400; ++i) {
      std::vector<WindowInfo> w = x_.WindowsOf(process_.pid(), false);
      if (!w.empty()) return w.front().id;
      std::this_thread::sleep_for(ms(25));
    }
    return 0;
  }
  // Returns zenity's exit status, or -2 if no window came up. Keys go to whatever has the focus,
  // so the window is focused first and given 250 ms to settle.
  int Answer(const std::string& text, const std::string& key) {
    unsigned long w = Window();
    if (!w) return -2;
    RunTool({"xdotool", "windowfocus", "--sync", std::to_string(w)});
    std::this_thread::sleep_for(ms(250));
    if (!text.empty()) RunTool({"xdotool", "type", "--delay", "20", text});
    RunTool({"xdotool", "key", key});
    int status = -1;
    process_.Wait(ms(5000), &status);
    return status;
  }

 private:
  // Members are initialised in declaration order, so this field must stay above x_.
  bool displayReady_ = UsePrivateDisplay(nullptr);  // before the connection below
  X11Display x_;
  ChildProcess process_;
  bool started_ = false;
};

TEST(E2eHarness, ZenityQuestionAnsweredByKeys) {
  TempDir dir;
  ZenityDialog ok({"--question", "--title=e2e probe", "--text=OK?"}, dir.File("out"));
  EXPECT_EQ(ok.Answer("", "Return"), 0);
  // Reusing the title is fine because windows are looked up by process id.
  ZenityDialog cancel({"--question", "--title=e2e probe", "--text=Cancel?"}, dir.File("out"));
  EXPECT_EQ(cancel.Answer("", "Escape"), 1);
}

TEST(E2eHarness, ZenityFileChooserTakesATypedPath) {
  TempDir dir;
  // The file lies in a subfolder of the folder the chooser opens in, so the typed path has to lead
  // there.
  std::string target = dir.Write("songs/tune.dat", "x");
  ZenityDialog chooser({"--file-selection", "--title=e2e probe", "--filename=" + dir.path() + "/",
                        "--file-filter=SongData | *.dat"},
                       dir.File("out"));
  EXPECT_EQ(chooser.Answer(target, "Return"), 0);
  EXPECT_EQ(TempDir::Read(dir.File("out")), target + "\n");
}

}  // namespace
