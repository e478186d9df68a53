// Process start-up and the handlers that end the process on errors. The
// program's main() names the application; everything else is here:
//
//   RunApplication: GLFW error callback, glfwInit, the dialogs' focus hooks,
//   the platform game (currentGame), fatal signal handlers, the
//   character-type locale, the globals, the application object (guarded
//   against thrown objects), the main loop, glfwTerminate. Returns the exit
//   status.
//
// Hooks the program passes in, so the shell names no application code:
//   initApplicationGlobals: start values of the application's globals, run
//     after the framework's own (song, voices, editor for the tracker).
//   createApplication: builds the one c_App (its constructor installs the
//     delegate).
#pragma once

class KoGlfwGame;

using StartupHook = void (*)();

// "GLFW Error: err=<code>, msg=<description>" on standard output; returns.
void OnGlfwError(int code, const char* description);

// Reports "Floating point exception", "Memory access violation",
// "Illegal instruction" or "Unknown signal" as a runtime error; never returns.
[[noreturn]] void OnFatalSignal(int signal);
// Installs OnFatalSignal for SIGSEGV, SIGILL and SIGFPE (on a stack of its
// own, so a stack overflow is reported too).
void InstallFatalSignalHandlers();

// Work that OnFatalSignal tries before the report, in a forked child so that
// nothing it does can make the crash worse: the child has a few seconds,
// the crashing process only waits for it. Null: none (the default).
void SetCrashRescue(void (*rescue)());

// The framework's singletons to their start values, the graphics context,
// then initApplicationGlobals (may be null).
void InitGlobals(StartupHook initApplicationGlobals);

int RunApplication(StartupHook initApplicationGlobals, StartupHook createApplication);

// For in-process tests: the start-up of RunApplication without the fatal
// signal handlers, then OpenWindow(640, 475, WindowDecorated) and GameStart
// as the loop would, without entering the loop. The first call does the
// work, later calls return the same game. Null when GLFW cannot start.
KoGlfwGame* StartGameInProcess(StartupHook initApplicationGlobals, StartupHook createApplication);
