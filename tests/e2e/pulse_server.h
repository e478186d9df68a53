// A PulseAudio server of the test's own: Debian's `pulseaudio` started in a
// folder of its own (runtime folder, home, socket) with one null sink as
// its default output, so that a program pointed at it (environment())
// plays there and the sink's monitor can be recorded (Record). As root it
// runs as a per-user server all the same (it only warns); the system-wide
// mode would serve no socket of ours.
//
// Kill() ends it abruptly, as a crash or a restart of the sound server
// would; Start() brings it back on the same socket. The destructor ends it.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

class PulseServer {
 public:
  static constexpr char kSink[] = "kvtr_null";
  static constexpr int kRate = 44100;

  // `dir` must exist and stay for the server's life; its path must be short
  // enough for a socket's name (about 100 characters).
  explicit PulseServer(const std::string& dir);
  ~PulseServer();

  // Starts the server and waits until it answers (pactl); false with the
  // reason (and the server's log) in `error` otherwise.
  bool Start(std::string* error, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void Kill();
  bool running() { return server_.running(); }

  // "unix:<dir>/native": the server for PULSE_SERVER or a tool's --server.
  std::string address() const { return "unix:" + dir_ + "/native"; }
  // What a client program needs in its environment to play here.
  std::map<std::string, std::string> environment() const;

  // Records the sink's monitor (mono, 16-bit, kRate) into `rawPath` until
  // the returned process is stopped.
  std::unique_ptr<ChildProcess> Record(const std::string& rawPath) const;

 private:
  std::string dir_;
  ChildProcess server_;
};

// The samples of a raw recording made by PulseServer::Record, from -1 to 1.
std::vector<float> ReadRawRecording(const std::string& rawPath);
