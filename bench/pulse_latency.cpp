// Key-to-sound delay through a real desktop sound server: a PulseAudio
// server of the benchmark's own with a null sink (tests/e2e/pulse_server.h),
// the real tracker on it through OpenAL Soft's pulse backend, and the sink's
// monitor recorded by this program. A note key goes to the tracker (in
// Standby) through XTest again and again; each delay runs from the moment
// the X server had the key to the note's first sample at the sink.
//
// The recording is tied to the wall clock by each read: the least-lagging
// reading of (frames read - rate x time) near a moment gives the frame that
// reached this program then. The capture path's own delay (the
// sink's block, the monitor, the record stream) is measured with a reference: a minimal PulseAudio
// client of the benchmark's own (a playback stream asking for a 5 ms buffer, fed with silence)
// plays a click at a known moment, measured the same way. Its figures are the floor a program can
// reach on this server.
//
// With --play SECONDS the tracker instead plays a song with a note on
// every row for that long, and the recording is searched for dropouts
// (the null sink passes the mix as it is: a gap is exact zeros).
//
// Prints median, 90th percentile and greatest delay in milliseconds for the
// reference and for the tracker. Usage, from build/:
//   bench_pulse_latency [presses (20)] [program (build/kvtr)]
//   bench_pulse_latency --play SECONDS [program]
#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "render/render_test_support.h"
#include "tests/e2e/audio_analysis.h"
#include "tests/e2e/pulse_server.h"
#include "tests/e2e/tracker_session.h"
#include "tests/e2e/xtest_input.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using ms = std::chrono::milliseconds;
constexpr int kRate = PulseServer::kRate;

double Seconds(Clock::time_point t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

pa_sample_spec MonoFormat() {
  pa_sample_spec format{};
  format.format = PA_SAMPLE_S16LE;
  format.rate = kRate;
  format.channels = 1;
  return format;
}

// The sink's monitor, read in small pieces on a thread of its own.
class MonitorRecording {
 public:
  bool Start(const std::string& server) {
    const pa_sample_spec format = MonoFormat();
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = kPiece * 2;
    int error = 0;
    const std::string device = std::string(PulseServer::kSink) + ".monitor";
    stream_ = pa_simple_new(server.c_str(), "kvtr latency bench", PA_STREAM_RECORD, device.c_str(),
                            "monitor", &format, nullptr, &attr, &error);
    if (!stream_) {
      std::fprintf(stderr, "cannot record the monitor: %s\n", pa_strerror(error));
      return false;
    }
    samples_.reserve(static_cast<size_t>(kRate) * 60 * 15);
    readings_.reserve(static_cast<size_t>(kRate / kPiece) * 60 * 15);
    thread_ = std::thread([this] { Run(); });
    return true;
  }
  ~MonitorRecording() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (stream_) pa_simple_free(stream_);
    stream_ = nullptr;
  }
  // After Stop: the recording and the frame at the sink at time t.
  const std::vector<float>& samples() const { return samples_; }
  // The sink's clock drifts from ours by a few milliseconds a minute, so
  // only the readings of the two seconds around t count.
  double FrameAt(double t) const {
    double offset = -1e300;
    for (const Reading& r : readings_)
      if (std::fabs(r.time - t) <= 1.0) offset = std::max(offset, r.offset);
    return kRate * t + offset;
  }

 private:
  static constexpr int kPiece = 64;
  void Run() {
    int16_t piece[kPiece];
    const Clock::time_point settled = Clock::now() + ms(1000);
    while (!stop_) {
      int error = 0;
      if (pa_simple_read(stream_, piece, sizeof piece, &error) < 0) break;
      const Clock::time_point now = Clock::now();
      for (int16_t s : piece) samples_.push_back(static_cast<float>(s) / 32768.0f);
      // The stream's first second delivers what the server had buffered
      // while it set up: no reading of the clock from it.
      if (now >= settled)
        readings_.push_back(
            {Seconds(now), static_cast<double>(samples_.size()) - kRate * Seconds(now)});
    }
  }
  pa_simple* stream_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::vector<float> samples_;
  struct Reading {
    double time;
    double offset;  // frames read - rate x time
  };
  std::vector<Reading> readings_;
};

// The reference client: a playback stream kept fed with silence in pieces
// of 64 frames, into which Click() puts 10 ms of a loud square wave.
class ReferenceClient {
 public:
  bool Start(const std::string& server) {
    const pa_sample_spec format = MonoFormat();
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = kRate / 200 * 2;  // 5 ms
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    int error = 0;
    stream_ = pa_simple_new(server.c_str(), "kvtr latency reference", PA_STREAM_PLAYBACK, nullptr,
                            "click", &format, nullptr, &attr, &error);
    if (!stream_) {
      std::fprintf(stderr, "cannot play the reference: %s\n", pa_strerror(error));
      return false;
    }
    thread_ = std::thread([this] { Run(); });
    return true;
  }
  ~ReferenceClient() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (stream_) pa_simple_free(stream_);
  }
  // Asks for a click; returns the moment its first frame went to the server.
  double Click() {
    clickAt_ = 0;
    click_ = true;
    while (click_) std::this_thread::sleep_for(ms(1));
    return clickAt_;
  }

 private:
  void Run() {
    std::vector<int16_t> silence(64, 0), click(kRate / 100);
    for (size_t i = 0; i < click.size(); ++i) click[i] = (i / 50) % 2 ? 16000 : -16000;
    int error = 0;
    while (!stop_) {
      if (click_) {
        clickAt_ = Seconds(Clock::now());
        pa_simple_write(stream_, click.data(), click.size() * 2, &error);
        click_ = false;
      } else {
        pa_simple_write(stream_, silence.data(), silence.size() * 2, &error);
      }
    }
  }
  pa_simple* stream_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false}, click_{false};
  std::atomic<double> clickAt_{0};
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

// Delays in ms from each time to the first onset after it in the recording.
std::vector<double> Delays(const MonitorRecording& recording, const std::vector<double>& times) {
  std::vector<double> delays;
  const std::vector<float>& x = recording.samples();
  for (double time : times) {
    const double at = recording.FrameAt(time);
    // From a little before (a delay below the clock's grain reads negative
    // rather than being missed), after 5 ms of silence.
    const size_t from = static_cast<size_t>(std::max(0.0, at - kRate * 0.01));
    const size_t to = std::min(x.size(), from + kRate / 2);
    if (from >= to) continue;
    const std::vector<size_t> onsets = OnsetsAfterSilence(x, from, to, 0.002f, kRate / 200);
    if (onsets.empty()) continue;
    delays.push_back((static_cast<double>(onsets.front()) - at) * 1000 / kRate);
    std::printf("%.1f ", delays.back());
  }
  std::printf("\n");
  return delays;
}

void PrintFigures(const char* what, std::vector<double> delays, size_t asked) {
  if (delays.empty()) {
    std::printf("%-28s nothing heard\n", what);
    return;
  }
  std::sort(delays.begin(), delays.end());
  auto at = [&](double q) {
    return delays[std::min(delays.size() - 1, static_cast<size_t>(q * (delays.size() - 1) + 0.5))];
  };
  std::printf("%-28s median %6.1f ms  p90 %6.1f ms  max %6.1f ms  (%zu of %zu heard)\n", what,
              at(0.5), at(0.9), delays.back(), delays.size(), asked);
}

// A note on every row of voice 1 with the square wave and a long envelope:
// sound without a break for as long as the song plays.
std::string SaveBusySong(const TempDir& dir) {
  using namespace render_test;
  BlankSong(64, 3);
  SetInstrument(1, 1, 0, 9);
  for (int row = 0; row < kPatternRows; ++row) PutNote(1, row, u'y', 3, 8, 1);
  const std::string path = dir.File("busy.dat");
  SaveSongFile(path);
  return path;
}

// Stretches of exact zeros of at least 1 ms between the first and the last
// sound of the recording: the output ran dry.
void PrintDropouts(const std::vector<float>& x, double seconds) {
  size_t first = 0, last = x.size();
  while (first < x.size() && x[first] == 0) ++first;
  while (last > first && x[last - 1] == 0) --last;
  int dropouts = 0;
  size_t longest = 0;
  for (size_t i = first; i < last;) {
    size_t j = i;
    while (j < last && x[j] == 0) ++j;
    if (j - i >= static_cast<size_t>(kRate / 1000)) {
      ++dropouts;
      longest = std::max(longest, j - i);
    }
    i = j + 1;
  }
  std::printf("played %.1f s: %d dropouts, the longest %.1f ms\n",
              static_cast<double>(last - first) / kRate, dropouts,
              static_cast<double>(longest) * 1000 / kRate);
  (void)seconds;
}

}  // namespace

int main(int argc, char** argv) {
  int presses = 20;
  double playSeconds = 0;
  int arg = 1;
  if (arg + 1 < argc && std::strcmp(argv[arg], "--play") == 0) {
    playSeconds = std::atof(argv[arg + 1]);
    arg += 2;
  } else if (arg < argc) {
    presses = std::max(1, std::atoi(argv[arg++]));
  }
  ::testing::InitGoogleTest();  // the session reports trouble as test failures
  TempDir dir;
  PulseServer server(dir.File("pulse"));
  std::string error;
  if (!server.Start(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  MonitorRecording recording;
  if (!recording.Start(server.address())) return 1;

  TrackerSession tracker("pulse_latency");
  if (arg < argc) {
    const std::filesystem::path program = std::filesystem::absolute(argv[arg]);
    tracker.SetProgram(program, program.parent_path());
  }
  tracker.SetEnvironment("ALSOFT_DRIVERS", "pulse");
  // As a user without an OpenAL Soft configuration has it (in the
  // session's own home), unless KVTR_BENCH_ALSOFT_CONF names one to try.
  const char* tried = std::getenv("KVTR_BENCH_ALSOFT_CONF");
  tracker.SetEnvironment("ALSOFT_CONF", tried ? tried : "");
  for (const auto& [name, value] : server.environment()) tracker.SetEnvironment(name, value);

  if (playSeconds > 0) {
    const std::string song = SaveBusySong(dir);
    if (!tracker.Start({song}, "File Loaded...") || !tracker.FocusTracker()) return 1;
    tracker.Keys({"F1"});
    TrackerSession::Sleep(ms(static_cast<int>(playSeconds * 1000)));
    tracker.Keys({"F1"});
    TrackerSession::Sleep(ms(300));
    recording.Stop();
    PrintDropouts(recording.samples(), playSeconds);
    return 0;
  }

  std::vector<double> clicks;
  {
    ReferenceClient reference;
    if (!reference.Start(server.address())) return 1;
    TrackerSession::Sleep(ms(500));
    reference.Click();  // the stream's first sound may wait for its buffer to fill
    TrackerSession::Sleep(ms(200));
    for (int i = 0; i < presses; ++i) {
      clicks.push_back(reference.Click());
      TrackerSession::Sleep(ms(200));
    }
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
  // The output rests after two seconds of silence; presses 1.5 s apart keep
  // it awake, as a musician's would. One untimed press wakes it first.
  PressKey(keys, q);
  TrackerSession::Sleep(ms(1500));
  std::vector<double> keyTimes;
  for (int i = 0; i < presses; ++i) {
    keyTimes.push_back(PressKey(keys, q));
    TrackerSession::Sleep(ms(1500));
  }
  recording.Stop();

  PrintFigures("reference client, click:", Delays(recording, clicks), clicks.size());
  PrintFigures("tracker, key to note:", Delays(recording, keyTimes), keyTimes.size());
  return 0;
}
