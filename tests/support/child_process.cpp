/*
 * Starts programs for the tests, collects their output and makes sure they end. ChildProcess has
 * two modes: the constructor connects pipes, which Pump empties into strings, while Start sends
 * the output to files. Both go through Spawn, which puts the child into a process group of its
 * own, so that Kill can reach the helpers it started. The group is also noted in a global table,
 * for the cases where the test program ends without running destructors. RunTool is the short form
 * for one command whose output is wanted, and the /proc functions find processes that have left
 * the group.
 */
#include "tests/support/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The pointers lead into `strings`, which must outlive the result and stay unchanged. The closing
// null is how posix_spawn finds the end of the list.
std::vector<char*> CStrings(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Folds both ways of ending into one number, as a shell does: exit(3) gives 3, death by SIGKILL
// (9) gives 137.
int DecodeStatus(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Our environment with "NAME=value" entries replacing or adding variables.
std::vector<std::string> EnvironmentOverriding(const std::vector<std::string>& entries) {
  std::vector<std::string> environment;
  // The name is compared with its "=", so that an entry for PATH does not also replace a variable
  // called PATHEXT.
  auto overridden = [&](const std::string& entry) {
    std::string name = entry.substr(0, entry.find('=') + 1);
    for (const std::string& extra : entries) {
      if (extra.compare(0, name.size(), name) == 0) return true;
    }
    return false;
  };
  for (char** e = environ; *e; ++e) {
    if (!overridden(*e)) environment.push_back(*e);
  }
  for (const std::string& extra : entries) environment.push_back(extra);
  return environment;
}

// Process groups of running children, ended from exit() and from fatal
// signals too (Xlib's default error handler exits, a crash aborts), where
// no destructor runs. Fixed slots so the signal handler stays simple.
constexpr int kSlots = 32;
// 0 marks a free slot. The type is one that a signal handler may access.
volatile sig_atomic_t liveGroups[kSlots];

// A negative number addresses the whole group. Free slots have to be skipped, as kill with 0 would
// hit the test program's own group.
void KillLiveGroups() {
  for (int i = 0; i < kSlots; ++i)
    if (liveGroups[i] > 0) kill(-static_cast<pid_t>(liveGroups[i]), SIGKILL);
}

// Ends the children, then restores the default action and raises the signal again, so that the
// test program still dies from it and its caller sees the real cause.
void OnFatalSignal(int signal) {
  KillLiveGroups();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void Track(pid_t group) {
  static bool installed = false;
  if (!installed) {
    installed = true;
    std::atexit(KillLiveGroups);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGABRT, SIGSEGV, SIGBUS, SIGFPE})
      ::signal(s, OnFatalSignal);
  }
  for (int i = 0; i < kSlots; ++i)
    if (liveGroups[i] == 0) {
      liveGroups[i] = group;
      return;
    }
}

void Untrack(pid_t group) {
  for (int i = 0; i < kSlots; ++i)
    if (liveGroups[i] == group) liveGroups[i] = 0;
}

}  // namespace

// An empty value removes the variable instead of setting it: {"LANG", ""} yields an environment
// without LANG.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    if (!changes.count(name)) env.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (!value.empty()) env.push_back(name + "=" + value);
  return env;
}

// A constructor cannot return Spawn's result; after a failed start running() is false and Wait
// gives false or -1.
ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env) {
  Options options;
  options.environment = EnvironmentOverriding(env);
  Spawn(argv, options, true);
}

ChildProcess::~ChildProcess() {
  Kill();
  for (int fd : {in_, outFd_, errFd_}) {
    if (fd >= 0) close(fd);
  }
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const Options& options) {
  return Spawn(argv, options, false);
}

// Shared by both modes. The file actions are carried out in the child in the order they are added,
// before the program starts.
bool ChildProcess::Spawn(const std::vector<std::string>& argv, const Options& options, bool pipes) {
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipes) {
    // O_CLOEXEC keeps the parent's pipe ends out of the child; the copies that dup2 makes as 0, 1
    // and 2 do not carry the flag and stay open. A child holding the write end of its own input
    // would never see that input end.
    if (pipe2(inPipe, O_CLOEXEC) || pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC))
      return false;
    signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not kill the test
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (pipes) {
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  } else {
    std::string out = options.outputFile.empty() ? "/dev/null" : options.outputFile;
    if (options.inputFile.empty())
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    else  // a terminal, say: never its controlling one
      posix_spawn_file_actions_addopen(&actions, 0, options.inputFile.c_str(), O_RDWR | O_NOCTTY,
                                       0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Without an error file, stderr joins stdout. This must follow the action that opens
    // descriptor 1, or it would copy the old one.
    if (options.errorFile.empty())
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
      posix_spawn_file_actions_addopen(&actions, 2, options.errorFile.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  if (!options.workingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // With group 0 the child leads a new group whose number is its own process id; Track and the
  // kill(-pid_) calls rely on that.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  std::vector<char*> args = CStrings(argv);
  std::vector<char*> env = CStrings(options.environment);
  int rc = posix_spawnp(&pid_, argv[0].c_str(), &actions, &attr, args.data(),
                        options.environment.empty() ? environ : env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (pipes) {
    // The parent gives up the child's ends. If it kept the write ends, reading would never reach
    // the end of the output.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    in_ = inPipe[1];
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
  }
  if (rc != 0) pid_ = -1;
  reaped_ = false;
  if (rc == 0) Track(pid_);
  return rc == 0;
}

void ChildProcess::Record(int raw) {
  reaped_ = true;
  status_ = DecodeStatus(raw);
  exited_ = WIFEXITED(raw);
}

// Also collects the exit status when the child has just ended. A process can be waited for only
// once, so reaped_ is checked first.
bool ChildProcess::running() {
  if (pid_ <= 0 || reaped_) return false;
  int raw = 0;
  pid_t r = waitpid(pid_, &raw, WNOHANG);
  if (r == pid_) {
    Record(raw);
    return false;
  }
  return r == 0;
}

// Checks every 5 ms. The child's state is looked at before the clock, so one that has already
// ended counts even with a timeout of 0.
bool ChildProcess::Wait(std::chrono::milliseconds timeout, int* status) {
  Clock::time_point end = Clock::now() + timeout;
  while (running()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (pid_ <= 0) return false;
  if (status) *status = status_;
  return true;
}

// Descendants are listed while the program is alive: once it is dead its children get another
// parent, and the walk from pid_ would miss them. A second call returns at once, as pid_ is -1 by
// then.
void ChildProcess::Kill() {
  if (pid_ <= 0) return;
  if (!reaped_) {
    // The group holds the dialogs the program started; anything that left
    // the group is found through the process tree.
    for (pid_t p : Descendants(pid_)) kill(p, SIGKILL);
    kill(-pid_, SIGKILL);
    // Waiting here leaves no zombie behind.
    int raw = 0;
    if (waitpid(pid_, &raw, 0) == pid_) Record(raw);
    reaped_ = true;
  } else if (GroupHasMembers(pid_)) {
    // The program ended by itself but left a dialog of its group running.
    kill(-pid_, SIGKILL);
  }
  // The number may later belong to another group, which the handler at exit must not hit.
  Untrack(pid_);
  pid_ = -1;
}

// SIGTERM goes to the program alone and gives it time to end in order. Kill then runs in any case,
// for a program that stayed and for what it left in its group.
void ChildProcess::Stop(std::chrono::milliseconds grace) {
  if (pid_ > 0 && running()) {
    kill(pid_, SIGTERM);
    Wait(grace, nullptr);
  }
  Kill();
}

void ChildProcess::WriteInput(const std::string& text) {
  // With SIGPIPE ignored, writing to a child that has gone returns an error, and the pipe is
  // closed.
  if (in_ >= 0 && write(in_, text.data(), text.size()) < 0) CloseInput();
}

void ChildProcess::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

// Takes at most one read of 4096 bytes from each stream. poll skips negative descriptors, so a
// closed stream needs no special case; end of output closes the descriptor and sets it to -1,
// which the waiting loops test for.
void ChildProcess::Pump(int timeoutMillis) {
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

// Searches stdout only, but Pump empties stderr as well, so a child cannot block on a full pipe.
// The search covers all output so far, so text split over two reads is still found.
bool ChildProcess::WaitForOutput(const std::string& text, double seconds) {
  double end = Seconds() + seconds;
  while (out_.find(text) == std::string::npos) {
    if (Seconds() > end || (outFd_ < 0 && errFd_ < 0)) return false;
    Pump(50);
  }
  return true;
}

// Unlike the other Wait, this one reads output while it waits and kills on timeout. The result is
// the exit code, or -1 after a timeout, a signal or a failed start.
int ChildProcess::Wait(double seconds) {
  if (pid_ <= 0) return -1;
  double end = Seconds() + seconds;
  while (!reaped_) {
    int raw = 0;
    pid_t r = waitpid(pid_, &raw, WNOHANG);
    if (r == pid_) {
      Record(raw);
      break;
    }
    if (Seconds() > end) {
      timedOut_ = true;
      kill(pid_, SIGKILL);
      if (waitpid(pid_, &raw, 0) == pid_) Record(raw);
      reaped_ = true;
      break;
    }
    Pump(20);
  }
  // Output still buffered in the pipes; a grandchild may keep them open.
  double drainEnd = Seconds() + 2;
  while ((outFd_ >= 0 || errFd_ >= 0) && Seconds() < drainEnd) Pump(50);
  return exited_ && !timedOut_ ? status_ : -1;
}

// Collects stdout until the tool closes it and discards stderr. On timeout the status is -1, and
// the output read so far is kept.
ToolResult RunTool(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  ToolResult result;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args = CStrings(argv);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // As long as this end were open here, the loop below would never see the end of the output.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return result;
  }
  Clock::time_point end = Clock::now() + timeout;
  bool timedOut = false;
  char buffer[4096];
  for (;;) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    // A timeout or an interrupted poll goes round again; the check of `left` decides whether to
    // give up.
    if (poll(&p, 1, left) <= 0) continue;
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.output.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (timedOut) kill(pid, SIGKILL);
  int raw = 0;
  waitpid(pid, &raw, 0);
  result.status = timedOut ? -1 : DecodeStatus(raw);
  return result;
}

namespace {

// Parent and process group of a process from /proc (0, 0 when gone).
std::pair<pid_t, pid_t> ParentAndGroup(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  try {
    stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {  // ended between the open and the read (ESRCH)
    return {0, 0};
  }
  // The command name is in parentheses and may hold spaces: parse after it.
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return {0, 0};
  // After the name come state, parent and group: "42 (a b) S 7 42" gives {7, 42}.
  std::istringstream rest(stat.substr(close + 1));
  std::string state;
  long parent = 0, group = 0;
  rest >> state >> parent >> group;
  return {static_cast<pid_t>(parent), static_cast<pid_t>(group)};
}

std::vector<pid_t> AllProcesses() {
  std::vector<pid_t> all;
  DIR* proc = opendir("/proc");
  if (!proc) return all;
  while (dirent* e = readdir(proc)) {
    char* endp = nullptr;
    long p = strtol(e->d_name, &endp, 10);
    // Only names that are numbers throughout are processes; "self" stops strtol at its first
    // letter.
    if (*endp == 0 && p > 0) all.push_back(static_cast<pid_t>(p));
  }
  closedir(proc);
  return all;
}

}  // namespace

pid_t ParentOf(pid_t pid) { return ParentAndGroup(pid).first; }

bool GroupHasMembers(pid_t group) {
  for (pid_t p : AllProcesses())
    if (ParentAndGroup(p).second == group) return true;
  return false;
}

// Reads /proc once, then follows the parent links through that table, so processes started later
// are not in it. With 11 a child of 10 and 12 a child of 11, Descendants(10) gives 11 and 12, not
// 10 itself.
std::vector<pid_t> Descendants(pid_t pid) {
  std::vector<std::pair<pid_t, pid_t>> table;  // (pid, parent)
  for (pid_t p : AllProcesses()) table.emplace_back(p, ParentOf(p));
  std::vector<pid_t> all;
  std::vector<pid_t> frontier{pid};
  while (!frontier.empty()) {
    pid_t parent = frontier.back();
    frontier.pop_back();
    for (const auto& [child, itsParent] : table)
      if (itsParent == parent) {
        all.push_back(child);
        frontier.push_back(child);
      }
  }
  return all;
}

// True only when xdotool exits with 0 within 10 s; a missing program gives -1 and so false.
bool RunXdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess tool(argv);
  return tool.Wait(10) == 0;
}
