/*
 * Runs a private pulseaudio process and turns what its null sink plays into float samples. Start()
 * writes the server's script, launches the process on it and polls until pactl gets an answer.
 * Record() connects to the socket that script opens, so it needs a server already up; the bytes it
 * leaves in a file go through ReadRawRecording() afterwards. Script and recorder share kSink and
 * kRate, so both name the same sink and rate.
 */
#include "tests/e2e/pulse_server.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty, which gives a recording without samples.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

PulseServer::PulseServer(const std::string& dir) : dir_(dir) {}

PulseServer::~PulseServer() { Kill(); }

std::map<std::string, std::string> PulseServer::environment() const {
  return {{"PULSE_SERVER", address()}, {"PULSE_RUNTIME_PATH", dir_ + "/runtime"}};
}

bool PulseServer::Start(std::string* error, std::chrono::milliseconds timeout) {
  fs::create_directories(dir_ + "/runtime");
  fs::create_directories(dir_ + "/home");
  // A socket left by a killed server would stop the new one from listening.
  std::error_code ignored;
  // The error_code form does not throw; on a first start there is no socket to remove.
  fs::remove(dir_ + "/native", ignored);
  const std::string script = dir_ + "/server.pa";
  // The temporary stream closes at the end of this statement, so the script is complete before the
  // server reads it.
  std::ofstream(script) << "load-module module-null-sink sink_name=" << kSink << " rate=" << kRate
                        << "\n"
                        << "set-default-sink " << kSink << "\n"
                        << "load-module module-native-protocol-unix auth-anonymous=1 socket="
                        << dir_ << "/native\n";
  ChildProcess::Options options;
  options.outputFile = dir_ + "/server.log";
  options.environment = EnvironmentWith({{"HOME", dir_ + "/home"},
                                         {"XDG_RUNTIME_DIR", dir_ + "/runtime"},
                                         {"XDG_CONFIG_HOME", dir_ + "/home"},
                                         {"PULSE_RUNTIME_PATH", dir_ + "/runtime"},
                                         {"PULSE_STATE_PATH", dir_ + "/home"},
                                         {"DBUS_SESSION_BUS_ADDRESS", ""},
                                         {"DISPLAY", ""}});
  // -n: none of the system's default script, only ours; no idle exit; no
  // real-time or high priority asked of the system.
  if (!server_.Start({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                      "--use-pid-file=no", "--realtime=no", "--high-priority=no",
                      "--disable-shm=yes", "--log-target=stderr", "-F", script},
                     options)) {
    *error = "cannot run pulseaudio";
    return false;
  }
  // The deadline is tested only between probes, so the last probe can overrun it.
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    // A server that has exited ends the wait early, and its log goes into the error.
    if (!server_.running()) break;
    if (RunTool({"pactl", "--server", address(), "info"}, std::chrono::seconds(2)).status == 0)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  *error = "pulseaudio did not start: " + ReadText(dir_ + "/server.log");
  server_.Kill();
  return false;
}

void PulseServer::Kill() { server_.Kill(); }

std::unique_ptr<ChildProcess> PulseServer::Record(const std::string& rawPath) const {
  auto recorder = std::make_unique<ChildProcess>();
  ChildProcess::Options options;
  options.outputFile = rawPath;
  // Messages kept out of rawPath, where they would be read as samples.
  options.errorFile = rawPath + ".log";
  recorder->Start({"parec", "--server", address(), "--device", std::string(kSink) + ".monitor",
                   "--format=s16le", "--channels=1", "--rate=" + std::to_string(kRate), "--raw",
                   "--latency-msec=10"},
                  options);
  return recorder;
}

std::vector<float> ReadRawRecording(const std::string& rawPath) {
  const std::string bytes = ReadText(rawPath);
  // An odd last byte is dropped: 5 bytes give 2 samples.
  std::vector<float> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    // Without the unsigned cast a negative char would sign-extend over the high byte.
    const auto lo = static_cast<uint8_t>(bytes[2 * i]);
    const auto hi = static_cast<uint8_t>(bytes[2 * i + 1]);
    // Low byte first: 00 C0 is 0xC000, as int16_t -16384, so -0.5.
    samples[i] = static_cast<float>(static_cast<int16_t>(lo | (hi << 8))) / 32768.0f;
  }
  return samples;
}
