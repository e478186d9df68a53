// Key-to-sound delay of the note preview, as a musician hears it: the real
// tracker on the tests' display with OpenAL Soft's wave backend recording,
// a note key pressed in Standby again and again, and for each press the
// time from the key to the first sample of the note in the recording.
//
// Capture frames are tied to the wall clock through the file's growth: the
// wave backend writes frame n at about start + n / rate, and the file lags
// behind by whatever stdio still buffers, so the least-lagging reading of
// (frames - rate x time) gives the frame that is "now". The key goes out as
// one xdotool press and release, timed at the middle of that call.
//
// Prints every delay and their mean, least and greatest, in milliseconds.
// Usage: bench_preview_latency [presses] (default 20), from build/.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/audio_analysis.h"
#include "tests/e2e/tracker_session.h"
#include "tests/support/child_process.h"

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
      std::this_thread::sleep_for(ms(10));
    }
  }
  double FrameAt(double t) const { return kCaptureRate * t + offset_; }

 private:
  const TrackerSession& tracker_;
  double offset_ = 0;
  bool seeded_ = false;
};

// First index at or after `from` that starts 5 ms of silence.
size_t QuietFrom(const std::vector<float>& x, size_t from, float threshold) {
  const size_t span = kCaptureRate / 200;
  size_t quiet = 0;
  for (size_t i = from; i < x.size(); ++i) {
    quiet = std::abs(x[i]) < threshold ? quiet + 1 : 0;
    if (quiet == span) return i + 1 - span;
  }
  return x.size();
}

bool RunXdotool(const std::vector<std::string>& argv) {
  ChildProcess tool(argv);
  int status = -1;
  return tool.Wait(ms(5000), &status) && status == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  ::testing::InitGoogleTest();  // the session reports trouble as test failures
  TrackerSession tracker("preview_latency");
  if (!tracker.Start() || !tracker.FocusTracker()) return 1;
  // ENV 5 fades each preview out well before the next press.
  tracker.Click(585, 212, 4);  // the ENV spinner's plus
  FrameClock frames(tracker);
  frames.Sample(ms(1500));

  std::vector<double> keyTimes;
  for (int i = 0; i < presses; ++i) {
    size_t naive = tracker.FramesNow();
    auto before = Clock::now();
    RunXdotool({"xdotool", "key", "q"});
    auto after = Clock::now();
    keyTimes.push_back((Seconds(before) + Seconds(after)) / 2);
    std::printf("naive %zu took %.1f ms\n", naive, (Seconds(after) - Seconds(before)) * 1000);
    std::this_thread::sleep_for(ms(1200));
    frames.Sample(ms(300));
  }
  frames.Sample(ms(500));

  Capture audio;
  if (!tracker.ReadAudio(audio)) {
    std::fprintf(stderr, "no capture\n");
    return 1;
  }
  std::vector<double> delays;
  for (double time : keyTimes) {
    const double key = frames.FrameAt(time);
    size_t from = static_cast<size_t>(std::max(0.0, key - kCaptureRate * 0.005));
    size_t onset = FindOnset(audio.samples, QuietFrom(audio.samples, from, 0.01f), 0.01f);
    if (onset >= audio.samples.size()) continue;
    double delay = (static_cast<double>(onset) - key) * 1000.0 / kCaptureRate;
    delays.push_back(delay);
    std::printf("%.1f (key %.0f onset %zu) ", delay, key, onset);
  }
  std::printf("\n");
  if (delays.empty()) {
    std::fprintf(stderr, "no note heard\n");
    return 1;
  }
  double sum = 0;
  for (double d : delays) sum += d;
  std::printf("key to sound: mean %.1f ms, least %.1f ms, greatest %.1f ms over %zu presses\n",
              sum / delays.size(), *std::min_element(delays.begin(), delays.end()),
              *std::max_element(delays.begin(), delays.end()), delays.size());
  return 0;
}
