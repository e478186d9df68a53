// Runs an outside program from an argument vector (never through a shell),
// captures its standard output and waits for it to end. The dialog layer
// starts zenity this way; the calling thread is blocked until it exits, or
// until a stop signal arrives (runtime/stop_request.h): then the program is
// ended and the call returns at once, so the main loop can end the process.
// However this process ends (even killed outright), the program is ended
// with it (SIGTERM), so a dialog never outlives the tracker.
#pragma once

#include <string>
#include <vector>

struct ChildOutcome {
  bool started = false;  // false: the program could not be started
  int startError = 0;    // errno of the failed start
  bool exited = false;   // ended by exit (else killed by a signal)
  int exitStatus = -1;
  int signal = 0;
  std::string output;    // everything written to standard output
  bool stopped = false;  // ended early because the process is asked to stop
};

// argv[0] is looked up on PATH. Nothing is started once a stop is requested.
ChildOutcome RunChild(const std::vector<std::string>& argv);
