/*
 * Runs a private jackd and feeds MIDI into it through RtMidi's JACK backend. The constructor
 * launches the server, blocks until jack_wait has confirmed it, and only then puts its name in
 * JACK_DEFAULT_SERVER, where JACK clients opened later look it up; a source therefore has to be
 * opened after the server is up. Questions about the server are answered by running jack_lsp or by
 * reading its log file again.
 */
#include "tests/support/jack_midi.h"

#include <RtMidi.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <thread>

namespace {

// The last line of text that is not empty, "" when none.
std::string LastLine(const std::string& text) {
  size_t end = text.find_last_not_of("\n");
  if (end == std::string::npos) return "";
  size_t begin = text.rfind('\n', end);
  // For "a\nbc\n", end is 3 and begin is 1, so two characters from index 2 give "bc". With no
  // newline before the line, begin is npos and end - npos wraps round to end + 1, its full length.
  return text.substr(begin == std::string::npos ? 0 : begin + 1, end - begin);
}

}  // namespace

JackServer::JackServer() : name_("kvtr-test-" + std::to_string(getpid())) {
  ChildProcess::Options options;
  options.outputFile = dir_.File("jackd.log");
  if (!jackd_.Start({"jackd", "--no-realtime", "-S", "-t", "5000", "-n", name_, "-d", "dummy", "-r",
                     "44100", "-p", "256"},
                    options)) {
    error_ = "jackd cannot be started (is jackd2 installed?)";
    return;
  }
  // jack_wait gives up by itself after 10 s; the longer 15 s limit only catches a tool that hangs.
  ToolResult wait = RunTool({"jack_wait", "-w", "-s", name_, "-t", "10"}, std::chrono::seconds(15));
  if (wait.status != 0 || !jackd_.running()) {
    // "Too many servers already active", say, after servers that were killed.
    error_ = "jackd -n " + name_ +
             " -d dummy did not come up: " + LastLine(TempDir::Read(options.outputFile));
    return;
  }
  setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
  ok_ = true;
}

JackServer::~JackServer() {
  // The variable was set only if the constructor got to its end.
  if (ok_) unsetenv("JACK_DEFAULT_SERVER");
  jackd_.Stop(std::chrono::milliseconds(3000));
}

std::string JackServer::Connections() const {
  return RunTool({"jack_lsp", "-s", name_, "-c"}).output;
}

std::vector<std::string> JackServer::MissedCycles() const {
  std::istringstream lines(TempDir::Read(dir_.File("jackd.log")));
  std::vector<std::string> missed;
  for (std::string line; std::getline(lines, line);)
    if (line.find("was not finished") != std::string::npos) missed.push_back(line);
  return missed;
}

MidiSource::MidiSource() = default;
MidiSource::~MidiSource() = default;

bool MidiSource::OpenVirtual(const std::string& client, const std::string& port) {
  try {
    out_ = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, client);
    out_->openVirtualPort(port);
    return true;
  } catch (const RtMidiError&) {
    out_.reset();
    return false;
  }
}

bool MidiSource::ConnectTo(const std::string& target, std::chrono::milliseconds timeout) {
  try {
    out_ = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "kvtr-test-source");
    auto end = std::chrono::steady_clock::now() + timeout;
    do {
      unsigned int n = out_->getPortCount();
      for (unsigned int i = 0; i < n; ++i) {
        if (out_->getPortName(i) != target) continue;
        out_->openPort(i, "out");
        // The connection carries messages from the next process cycle (6 ms) on.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
  } catch (const RtMidiError&) {
  }
  // Dropping the client after a timeout or an RtMidi error leaves out_ null, which turns later
  // Send() calls into no-ops.
  out_.reset();
  return false;
}

void MidiSource::Send(const std::vector<unsigned char>& message) {
  if (out_) out_->sendMessage(&message);
}
