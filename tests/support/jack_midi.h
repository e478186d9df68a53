// MIDI for tests without MIDI hardware: a private JACK server on the dummy
// backend, and MIDI sources on it that send what a test tells them to.
//
// JackServer starts "jackd --no-realtime -S -t 5000 -n <name> -d dummy -r 44100 -p 256"
// under a name of its own (so it never meets a person's server), waits until
// it answers, and sets JACK_DEFAULT_SERVER in this process, so that the
// tracker's MIDI input in-process, the sources below and child processes
// started afterwards all meet on it. The destructor ends it by its process id.
// Tests skip, saying why, when jackd cannot start.
//
// Why synchronous (-S) with a long client timeout: MIDI events live for one
// process cycle. An asynchronous server starts the next cycle on time even
// when a client has not run yet, and the events of the cycle it missed are
// gone; on a busy machine (two cores, other builds) that drops notes of a
// burst before they reach the tracker. A synchronous server waits for every
// client (up to 5 s), so each cycle's events reach every input. The price: a
// client that dies without closing holds up every cycle until the server
// notices, so tests end the programs on it politely before the server.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

class RtMidiOut;

class JackServer {
 public:
  JackServer();
  ~JackServer();
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  const std::string& name() const { return name_; }
  // Full names of the server's MIDI ports, with the ports each connects to
  // ("KVTR:KVTR" then "   a2j:Keys ..."), as jack_lsp -c lists them.
  std::string Connections() const;
  // Lines of the server's output that say a client missed a process cycle
  // (and so its MIDI of that cycle): empty while every cycle reached every
  // client.
  std::vector<std::string> MissedCycles() const;

 private:
  TempDir dir_;  // the server's output
  ChildProcess jackd_;
  std::string name_, error_;
  bool ok_ = false;
};

class MidiSource {
 public:
  // An output port `port` of a JACK client `client` on the server named by
  // JACK_DEFAULT_SERVER. A source opened with OpenVirtual is listed for
  // others to connect to (the tracker connects to it by itself when the
  // names look like hardware); ConnectTo connects it to an input instead.
  MidiSource();
  ~MidiSource();
  bool OpenVirtual(const std::string& client, const std::string& port);
  // Waits up to `timeout` for an input port named `target` ("KVTR:KVTR") and
  // connects to it.
  bool ConnectTo(const std::string& target, std::chrono::milliseconds timeout);
  void Send(const std::vector<unsigned char>& message);

 private:
  std::unique_ptr<RtMidiOut> out_;
};
