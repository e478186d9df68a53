// Outside programs started by the tests: the program under test (the
// tracker, the shell and error probes) and the X tools that drive it
// (xdotool, import, Xvfb). Every program is started with an argument vector
// (posix_spawn), never through a shell, in a process group of its own. A
// ChildProcess owns what it started: its destructor ends the whole process
// group (the tracker's zenity dialogs included) and reaps it, so a failing
// test leaves nothing running.
//
// Two ways to start: Start() with the standard streams on files, or the
// argv constructor with pipes (standard input written by the test, standard
// output and error collected into out() and err()).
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
    std::string workingDirectory;          // "" keeps ours
    std::vector<std::string> environment;  // empty keeps ours
    std::string outputFile;                // stdout goes here ("" = /dev/null)
    std::string errorFile;                 // stderr ("" = with stdout)
    std::string inputFile;                 // stdin, opened read-write ("" = /dev/null)
  };

  ChildProcess() = default;
  // Starts argv at once with pipes. env entries ("NAME=value") replace or
  // add to this process's environment ("NAME=" sets an empty value).
  explicit ChildProcess(const std::vector<std::string>& argv,
                        const std::vector<std::string>& env = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] (searched in PATH) in a process group of its own.
  bool Start(const std::vector<std::string>& argv, const Options& options);
  bool started() const { return pid_ > 0; }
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

  // For a child started with pipes:
  void WriteInput(const std::string& text);
  void CloseInput();
  // Collects output until the standard output holds text or seconds pass;
  // true when it was seen.
  bool WaitForOutput(const std::string& text, double seconds);
  // Waits for the end (killing the child after seconds) and collects the rest
  // of the output. Returns the exit status 0..255, or -1 when it was killed
  // by a signal or timed out.
  int Wait(double seconds);
  bool timedOut() const { return timedOut_; }
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  bool Spawn(const std::vector<std::string>& argv, const Options& options, bool pipes);
  void Record(int rawStatus);
  void Pump(int timeoutMillis);

  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;       // exit status, or 128 + signal
  bool exited_ = false;  // ended by exit(), not by a signal
  bool timedOut_ = false;
  int in_ = -1, outFd_ = -1, errFd_ = -1;
  std::string out_, err_;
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

// Runs xdotool with the arguments; true when it ends with status 0 within
// ten seconds.
bool RunXdotool(const std::vector<std::string>& args);
