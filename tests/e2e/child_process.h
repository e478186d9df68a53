// Outside programs started by the end-to-end tests: the tracker itself and
// the X tools that drive it (xdotool, import). Every program is started with
// an argument vector (posix_spawn), never through a shell. A ChildProcess
// owns what it started: its destructor ends the whole process group (the
// tracker's zenity dialogs included) and reaps it, so a failing test leaves
// nothing running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

// The current environment with some variables replaced ("" value: removed).
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes);

class ChildProcess {
 public:
  struct Options {
    std::string workingDirectory;        // "" keeps ours
    std::vector<std::string> environment;  // empty keeps ours
    std::string outputFile;              // stdout goes here ("" = /dev/null)
    std::string errorFile;               // stderr ("" = with stdout)
  };

  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] (searched in PATH) in a process group of its own.
  bool Start(const std::vector<std::string>& argv, const Options& options);
  pid_t pid() const { return pid_; }
  bool running();
  // Waits up to `timeout` for the end; true with the exit status (or 128 +
  // signal) in `status` when it ended.
  bool Wait(std::chrono::milliseconds timeout, int* status);
  // SIGKILL to the whole group, then reaps the leader.
  void Kill();
  // SIGTERM to the leader, so that it can clean up (a server removes its
  // lock file and socket); Kill() when it has not ended within `grace`.
  void Stop(std::chrono::milliseconds grace);

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

struct ToolResult {
  int status = -1;  // exit status, or -1 when it could not run or timed out
  std::string output;
};

// Runs a short-lived program to its end and returns its exit status and
// standard output; it is killed after `timeout`.
ToolResult RunTool(const std::vector<std::string>& argv,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Process ids of every living descendant of `pid`.
std::vector<pid_t> Descendants(pid_t pid);
// Parent of a process (0 when unknown).
pid_t ParentOf(pid_t pid);
// Whether any living process belongs to the process group.
bool GroupHasMembers(pid_t group);
