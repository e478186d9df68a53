#include "shell/midi_input.h"

#include <RtMidi.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace {

constexpr char kPortName[] = "KVTR";

// ALSA numbers its own clients 0..15 (14 is "Midi Through"), sound cards'
// clients 16..127 and programs' clients from 128 on.
bool IsCardClient(int client) { return client >= 16 && client <= 127; }

// The number after the last `open` in name that is followed by digits and
// `close`, or -1.
int NumberBetween(const std::string& name, char open, char close) {
  size_t at = name.rfind(open);
  if (at == std::string::npos) return -1;
  size_t end = name.find(close, at + 1);
  if (end == std::string::npos || end == at + 1 || end - at > 4) return -1;
  int n = 0;
  for (size_t i = at + 1; i < end; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

bool AllDigits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Sends the standard error stream to /dev/null while it lives: ALSA, JACK
// and RtMidi each print several lines when their system is missing.
class SilencedStderr {
 public:
  SilencedStderr() {
    std::cerr.flush();
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~SilencedStderr() {
    std::cerr.flush();
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }

 private:
  int saved_;
};

// Runs on RtMidi's threads.
void OnMessage(double, std::vector<unsigned char>* message, void* queue) {
  if (message) static_cast<MidiNoteQueue*>(queue)->Push(message->data(), message->size());
}

// Once a port is open, errors (a source that vanished between listing and
// naming it, a refused connection) are seen from the results; RtMidi neither
// prints nor throws them.
void IgnoreError(RtMidiError::Type, const std::string&, void*) {}

RtMidi::Api ApiOf(MidiSystem system) {
  return system == MidiSystem::kAlsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

}  // namespace

bool IsHardwareMidiSource(const std::string& name, MidiSystem system) {
  if (system == MidiSystem::kAlsa) {
    // "client name:port name client:port"
    size_t space = name.rfind(' ');
    if (space == std::string::npos || !AllDigits(name.substr(name.rfind(':') + 1))) return false;
    return IsCardClient(NumberBetween(name.substr(space), ' ', ':'));
  }
  if (StartsWith(name, "system:")) return true;
  if (StartsWith(name, "a2j:")) return IsCardClient(NumberBetween(name, '[', ']'));
  if (StartsWith(name, "Midi-Bridge:")) return name.find("Midi Through") == std::string::npos;
  return false;
}

struct KoMidiInput::Connection {
  std::string source;
  std::unique_ptr<RtMidiIn> input;
};

KoMidiInput::KoMidiInput() = default;

KoMidiInput::~KoMidiInput() {
  hardware_.clear();
  port_.reset();
}

std::unique_ptr<RtMidiIn> KoMidiInput::NewInput() {
  auto input = std::make_unique<RtMidiIn>(ApiOf(system_), kPortName);
  input->ignoreTypes(true, true, true);
  input->setCallback(OnMessage, &queue_);
  return input;
}

bool KoMidiInput::OpenOn(MidiSystem system) {
  system_ = system;
  try {
    std::unique_ptr<RtMidiIn> input = NewInput();
    input->openVirtualPort(kPortName);
    input->setErrorCallback(IgnoreError);
    port_ = std::move(input);
    return true;
  } catch (const RtMidiError&) {
    return false;
  }
}

bool KoMidiInput::Open() {
  if (port_) return true;
  SilencedStderr quiet;
  return OpenOn(MidiSystem::kAlsa) || OpenOn(MidiSystem::kJack);
}

void KoMidiInput::ConnectHardware() {
  if (!port_) return;
  std::vector<std::string> present;
  unsigned int count = port_->getPortCount();
  for (unsigned int i = 0; i < count; ++i) {
    std::string name = port_->getPortName(i);
    if (IsHardwareMidiSource(name, system_)) present.push_back(name);
  }
  auto isPresent = [&](const std::string& name) {
    for (const std::string& p : present)
      if (p == name) return true;
    return false;
  };
  for (size_t i = 0; i < hardware_.size();) {
    if (isPresent(hardware_[i]->source)) {
      ++i;
    } else {
      hardware_.erase(hardware_.begin() + static_cast<long>(i));
    }
  }
  for (const std::string& source : present) {
    bool connected = false;
    for (const auto& c : hardware_) connected = connected || c->source == source;
    if (connected) continue;
    try {
      SilencedStderr quiet;
      std::unique_ptr<RtMidiIn> input = NewInput();
      input->setErrorCallback(IgnoreError);
      // The new client lists the sources itself; find the one by name again.
      unsigned int n = input->getPortCount();
      for (unsigned int i = 0; i < n; ++i) {
        if (input->getPortName(i) == source) {
          input->openPort(i, kPortName);
          break;
        }
      }
      if (input->isPortOpen())
        hardware_.push_back(std::make_unique<Connection>(Connection{source, std::move(input)}));
    } catch (const RtMidiError&) {
      // Tried again at the next scan.
    }
  }
}

std::vector<std::string> KoMidiInput::ConnectedSources() const {
  std::vector<std::string> names;
  for (const auto& c : hardware_) names.push_back(c->source);
  return names;
}
