#include "storage/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/stop_request.h"

extern char** environ;

namespace {

// Reads the child's output until it closes it. False when a stop request
// came first.
bool CollectOutput(int from, std::string& output) {
  char block[4096];
  for (;;) {
    pollfd watched[2] = {{from, POLLIN, 0}, {StopRequestFd(), POLLIN, 0}};
    if (StopRequested()) return false;
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return true;
    }
    if (watched[1].revents != 0) return false;
    if (watched[0].revents == 0) continue;
    ssize_t got = read(from, block, sizeof block);
    if (got > 0) {
      output.append(block, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      return true;
    }
  }
}

// argv[0] as a path: itself when it names a folder, else the first
// executable file of that name in a PATH folder ("" when there is none).
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = getenv("PATH");
  std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

// Writes errno to the pipe and ends the child without running any of the
// parent's exit handlers.
[[noreturn]] void FailInChild(int errorPipe) {
  int error = errno;
  ssize_t ignored = write(errorPipe, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

// Starts the program with its standard output on `output`; the pid, or -1
// with the errno of the failed start in `startError`. fork rather than
// posix_spawn, for the one step between them: the child asks to be ended
// when this process ends. Only async-signal-safe calls follow the fork.
pid_t Start(const std::string& program, std::vector<char*>& args, int output, int& startError) {
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) {
    startError = errno;
    return -1;
  }
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) FailInChild(errorPipe[1]);
    if (getppid() != parent) _exit(127);  // this process has already gone
    if (dup2(output, STDOUT_FILENO) < 0) FailInChild(errorPipe[1]);
    execve(program.c_str(), args.data(), environ);
    FailInChild(errorPipe[1]);
  }
  startError = pid < 0 ? errno : 0;
  close(errorPipe[1]);
  if (pid > 0) {
    // The pipe closes unused when exec succeeds.
    ssize_t got;
    do {
      got = read(errorPipe[0], &startError, sizeof startError);
    } while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(sizeof startError)) startError = 0;
  }
  close(errorPipe[0]);
  if (startError != 0 && pid > 0) {
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  return pid;
}

}  // namespace

ChildOutcome RunChild(const std::vector<std::string>& argv) {
  ChildOutcome outcome;
  if (StopRequested()) {
    outcome.stopped = true;
    return outcome;
  }
  if (argv.empty()) {
    outcome.startError = EINVAL;
    return outcome;
  }
  std::string program = FindProgram(argv[0]);
  if (program.empty()) {
    outcome.startError = ENOENT;
    return outcome;
  }
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    outcome.startError = errno;
    return outcome;
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  int startError = 0;
  pid_t pid = Start(program, args, pipeEnds[1], startError);
  close(pipeEnds[1]);
  if (pid < 0) {
    close(pipeEnds[0]);
    outcome.startError = startError;
    return outcome;
  }
  outcome.started = true;

  if (!CollectOutput(pipeEnds[0], outcome.output)) {
    outcome.stopped = true;
    kill(pid, SIGKILL);  // a dialog has nothing to keep
  }
  close(pipeEnds[0]);

  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited == pid && WIFEXITED(status)) {
    outcome.exited = true;
    outcome.exitStatus = WEXITSTATUS(status);
  } else if (waited == pid && WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
  return outcome;
}
