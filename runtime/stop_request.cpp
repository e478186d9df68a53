#include "runtime/stop_request.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace {

volatile sig_atomic_t requestedSignal = 0;
// The self-pipe: the handler writes one byte, waiters poll the read end.
int wakeRead = -1;
int wakeWrite = -1;

void Record(int signal) {
  if (requestedSignal == 0) requestedSignal = signal;
  if (wakeWrite >= 0) {
    int saved = errno;  // write may change errno under the interrupted code
    char byte = 1;
    ssize_t ignored = write(wakeWrite, &byte, 1);
    (void)ignored;
    errno = saved;
  }
}

void OnStopSignal(int signal) { Record(signal); }

}  // namespace

void InstallStopSignalHandlers() {
  if (wakeRead >= 0) return;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead = ends[0];
    wakeWrite = ends[1];
  }
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  // Restarted calls keep the rest of the program unaware of the signal;
  // waits that must notice it poll StopRequestFd().
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
}

bool StopRequested() { return requestedSignal != 0; }

int StopSignal() { return requestedSignal; }

int StopRequestFd() { return wakeRead; }

void RequestStopForTesting(int signal) { Record(signal); }

void ClearStopRequestForTesting() {
  requestedSignal = 0;
  char buffer[64];
  if (wakeRead >= 0)
    while (read(wakeRead, buffer, sizeof buffer) > 0) {
    }
}
