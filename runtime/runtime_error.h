// The framework's runtime error report and its standard-output helpers.
// RaiseError never returns: an empty message ends the process with status 0,
// any other prints "Tamarind Runtime Error : <message>" and waits for debugger
// commands on standard input.
#pragma once

#include <string>

#include "runtime/text.h"

// Writes the text as UTF-8, a newline, and flushes standard output.
void PrintLine(const String& text);
void PrintLine(const std::string& utf8);

[[noreturn]] void RaiseError(const String& message);
[[noreturn]] void QuitApplication();
[[noreturn]] void ReportRuntimeError(const std::string& text);

// The debugger prompt after a report. Returns when the command asks for the
// report to be printed again; ends the process otherwise.
void DebuggerPause();
