// Tests' handle on a program run as a child process: its standard input as a
// pipe, its standard output and error collected, its exit status. Started
// with an argument vector, never through a shell.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
 public:
  // env entries ("NAME=value") replace or add to this process's environment.
  explicit ChildProcess(const std::vector<std::string>& argv,
                        const std::vector<std::string>& env = {});
  ~ChildProcess();  // kills a child that is still running

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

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
  void Pump(int timeoutMillis);

  pid_t pid_ = -1;
  int in_ = -1, outFd_ = -1, errFd_ = -1;
  std::string out_, err_;
  bool timedOut_ = false;
  bool reaped_ = false;
  int status_ = -1;
};
