// Key-to-sound delay of the note preview, as a musician hears it: the real
// tracker on the tests' display with OpenAL Soft's wave backend recording,
// a note key pressed in Standby again and again, and for each press the
// time from the key to the first sample of the note in the recording.
//
// The key goes to the X server through XTest and is timed around the call
// that waits until the server has taken it (a fraction of a millisecond;
// an xdotool process would blur it by the tens of milliseconds it takes to
// start). Capture frames are tied to the wall clock through the file's size:
// the wave backend has written frame n at about start + n / rate, so the
// least-lagging reading of (frames - rate x time) gives the frame that is
// "now".
//
// The wave backend mixes a whole period (period_size frames) once its time
// has passed and writes it at once, so a frame in the file lies up to a
// period before the moment it was mixed. Two figures per press: to the
// note's first frame in the file, and to the end of its period, when the
// mixer had made it (what a sound card would receive then, before its own
// buffer).
//
// Prints every delay and their mean, least and greatest, in milliseconds.
// Usage, from build/: bench_preview_latency [presses] [program]
// (default 20 presses of build/kvtr; another program, such as an older
// build, runs in its own folder with its data beside it).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/audio_analysis.h"
#include "tests/e2e/tracker_session.h"
#include "tests/e2e/xtest_input.h"

namespace {

using Clock = std::chrono::steady_clock;
using ms = std::chrono::milliseconds;

double Seconds(Clock::time_point t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// Upper envelope of (captured frames - rate x time), sampled for `span`.
class FrameClock {
 public:
  explicit FrameClock(const TrackerSession& tracker) : tracker_(tracker) {}
  void Sample(ms span) {
    auto end = Clock::now() + span;
    while (Clock::now() < end) {
      double t = Seconds(Clock::now());
      double offset = static_cast<double>(tracker_.FramesNow()) - kCaptureRate * t;
      if (!seeded_ || offset > offset_) offset_ = offset;
      seeded_ = true;
      std::this_thread::sleep_for(ms(5));
    }
  }
  double FrameAt(double t) const { return kCaptureRate * t + offset_; }

 private:
  const TrackerSession& tracker_;
  double offset_ = 0;
  bool seeded_ = false;
};

// Presses and releases a key on the focused window; returns the time the X
// server had it.
double PressKey(XTestInput& keys, unsigned keycode) {
  const auto before = Clock::now();
  keys.Key(keycode, true);
  keys.Key(keycode, false);
  keys.Sync();
  const auto after = Clock::now();
  return (Seconds(before) + Seconds(after)) / 2;
}

// The period the session's OpenAL Soft config chooses: the last
// period_size in it, else OpenAL Soft's 1024 frames.
int PeriodFrames(const std::string& configPath) {
  std::ifstream config(configPath);
  int period = 1024;
  for (std::string line; std::getline(config, line);) {
    const size_t key = line.find("period_size");
    if (key == 0 && line.find('=') != std::string::npos)
      period = std::atoi(line.c_str() + line.find('=') + 1);
  }
  return period > 0 ? period : 1024;
}

struct Figures {
  std::vector<double> delays;
  void Print(const char* what) const {
    double sum = 0;
    for (double d : delays) sum += d;
    std::printf("key to %s: mean %.1f ms, least %.1f ms, greatest %.1f ms over %zu presses\n", what,
                sum / delays.size(), *std::min_element(delays.begin(), delays.end()),
                *std::max_element(delays.begin(), delays.end()), delays.size());
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  ::testing::InitGoogleTest();  // the session reports trouble as test failures
  TrackerSession tracker("preview_latency");
  if (argc > 2) {
    const std::filesystem::path program = std::filesystem::absolute(argv[2]);
    tracker.SetProgram(program, program.parent_path());
  }
  if (!tracker.Start() || !tracker.FocusTracker()) return 1;
  XTestInput keys;
  const unsigned q = keys.KeyCodeOf(0x71);  // XK_q
  if (!keys.ok() || q == 0) {
    std::fprintf(stderr, "no XTest input: %s\n", keys.error().c_str());
    return 1;
  }
  // ENV 5 fades each preview out well before the next press.
  tracker.Click(585, 212, 4);  // the ENV spinner's plus
  // After two seconds of silence the output rests and the recording stops
  // growing; one untimed press wakes it, and the presses 1.5 s apart keep it
  // awake, so the frame clock is read from here on.
  PressKey(keys, q);
  FrameClock frames(tracker);
  frames.Sample(ms(1500));

  std::vector<double> keyTimes;
  for (int i = 0; i < presses; ++i) {
    keyTimes.push_back(PressKey(keys, q));
    frames.Sample(ms(1500));
  }

  Capture audio;
  if (!tracker.ReadAudio(audio)) {
    std::fprintf(stderr, "no capture\n");
    return 1;
  }
  // The first sample above -54 dBFS after 5 ms below it, from a little
  // before the key on (a delay shorter than the capture's grain reads
  // negative rather than being missed).
  const int period = PeriodFrames(tracker.artifactDir() + "/wave.conf");
  Figures inFile, mixed;
  for (double time : keyTimes) {
    const double key = frames.FrameAt(time);
    const size_t from = static_cast<size_t>(std::max(0.0, key - kCaptureRate * 0.03));
    const std::vector<size_t> onsets = OnsetsAfterSilence(
        audio.samples, from, from + kCaptureRate / 2, 0.002f, kCaptureRate / 200);
    if (onsets.empty()) continue;
    const double periodEnd = static_cast<double>((onsets.front() / period + 1) * period);
    inFile.delays.push_back((static_cast<double>(onsets.front()) - key) * 1000.0 / kCaptureRate);
    mixed.delays.push_back((periodEnd - key) * 1000.0 / kCaptureRate);
    std::printf("%.1f/%.1f ", inFile.delays.back(), mixed.delays.back());
  }
  std::printf("\n");
  if (inFile.delays.empty()) {
    std::fprintf(stderr, "no note heard\n");
    return 1;
  }
  std::printf("output period %d frames\n", period);
  inFile.Print("the note in the capture");
  mixed.Print("the note mixed");
  return 0;
}
