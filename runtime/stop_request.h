// Requests to end the process from outside: SIGTERM (log-out, shutdown),
// SIGHUP (terminal closed) and SIGINT (Ctrl+C). The handler only records the
// signal and wakes anyone waiting on StopRequestFd(); the main loop notices
// the request between updates and ends the program in an orderly way.
// Blocking waits (the dialogs' child processes) poll the descriptor so that
// a request is seen while they wait, too. Installed once by the process
// start-up; everything else is read from the main thread.
#pragma once

// Installs the handlers (again: no effect).
void InstallStopSignalHandlers();

// True once one of the signals has arrived.
bool StopRequested();
// The signal that asked first (0 when none).
int StopSignal();

// Becomes readable when a stop is requested (and stays readable); -1 before
// the handlers are installed.
int StopRequestFd();

// Test seam: behaves as if `signal` had arrived (also without handlers).
void RequestStopForTesting(int signal);
// Test seam: forgets a request (the descriptor is drained).
void ClearStopRequestForTesting();
