#include "storage/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    outcome.startError = errno;
    return outcome;
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  pid_t pid = 0;
  int spawnError = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawnError != 0) {
    close(pipeEnds[0]);
    outcome.startError = spawnError;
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
