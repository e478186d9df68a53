/*
 * Runs a program with its standard streams on pipes, so that a caller can feed it input, collect
 * its output and learn its exit status. The constructor spawns it; WaitForOutput and Wait call
 * Pump in their loops, so a child that prints a lot is not stuck on a full pipe while they wait.
 * Once the child is reaped, its pid is not used for signals again.
 */
#include "shell/testing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

extern char** environ;

namespace {

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env) {
  int inPipe[2], outPipe[2], errPipe[2];
  // Close-on-exec keeps the pipe ends out of the child except for the dup2 copies on 0, 1 and 2,
  // which lack the flag. A child that inherited inPipe[1] would never see its input end.
  if (pipe2(inPipe, O_CLOEXEC) || pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC)) return;
  signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not kill the test

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

  std::vector<std::string> environment;
  auto overridden = [&](const std::string& entry) {
    // The name keeps its "=", so an override "PATH=/x" replaces "PATH=/bin" but leaves "PATHS=1"
    // alone.
    std::string name = entry.substr(0, entry.find('=') + 1);
    for (const std::string& extra : env) {
      if (extra.compare(0, name.size(), name) == 0) return true;
    }
    return false;
  };
  for (char** e = environ; *e; ++e) {
    if (!overridden(*e)) environment.push_back(*e);
  }
  for (const std::string& extra : env) environment.push_back(extra);
  std::vector<char*> envp, args;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  // args points into these copies, as envp does into environment, so neither may change before the
  // spawn.
  std::vector<std::string> argCopy = argv;
  for (std::string& a : argCopy) args.push_back(a.data());
  args.push_back(nullptr);

  if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends must be closed here, or reading its output would never reach end of file.
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  in_ = inPipe[1];
  outFd_ = outPipe[0];
  errFd_ = errPipe[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {in_, outFd_, errFd_}) {
    if (fd >= 0) close(fd);
  }
}

void ChildProcess::WriteInput(const std::string& text) {
  if (in_ >= 0 && write(in_, text.data(), text.size()) < 0) CloseInput();
}

void ChildProcess::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

void ChildProcess::Pump(int timeoutMillis) {
  // poll skips a negative descriptor, so a closed stream is ignored; with both closed the call
  // just sleeps for the timeout, which still paces the loop in Wait.
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  if (poll(fds, 2, timeoutMillis) <= 0) return;
  char buffer[4096];
  std::string* sinks[2] = {&out_, &err_};
  int* fdsOwned[2] = {&outFd_, &errFd_};
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
    if (n > 0) {
      sinks[i]->append(buffer, n);
    } else {
      close(*fdsOwned[i]);
      *fdsOwned[i] = -1;
    }
  }
}

bool ChildProcess::WaitForOutput(const std::string& text, double seconds) {
  double end = Seconds() + seconds;
  while (out_.find(text) == std::string::npos) {
    // With both streams closed no more text can come, so this gives up before the deadline.
    if (Seconds() > end || (outFd_ < 0 && errFd_ < 0)) return false;
    Pump(50);
  }
  return true;
}

int ChildProcess::Wait(double seconds) {
  if (pid_ <= 0) return -1;
  double end = Seconds() + seconds;
  while (!reaped_) {
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      // Death by a signal gives -1, as a timeout does; timedOut_ tells the two apart.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (Seconds() > end) {
      timedOut_ = true;
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      reaped_ = true;
      status_ = -1;
      break;
    }
    Pump(20);
  }
  // Output still buffered in the pipes; a grandchild may keep them open.
  double drainEnd = Seconds() + 2;
  while ((outFd_ >= 0 || errFd_ >= 0) && Seconds() < drainEnd) Pump(50);
  return status_;
}
