// The kvtr command line:
//   kvtr                      the tracker, as always
//   kvtr SONG                 the tracker with SONG loaded
//   kvtr --speech [SONG]      the same, speaking (ui/spoken_tracker.h)
//   kvtr render SONG -o OUT [--loops N] [--fade SECONDS] [--stems]
//                             [--rate HZ] [--no-limiter]
//   kvtr --help, kvtr --version
// Everything but the tracker runs here, before any window, GL or sound
// device exists: the render needs none of them. Errors go to standard error
// as one line each; exit status 0 on success, 2 for bad usage, 1 for a
// failure. Called by main() on the main thread.
#pragma once

#include <string>
#include <vector>

#include "render/song_export.h"

struct CommandLine {
  bool runTracker = true;
  std::string songPath;  // "" for the blank song
  bool speech = false;   // --speech
  int exitStatus = 0;    // when runTracker is false
};

// args are the arguments after the program name.
CommandLine RunCommandLine(const std::vector<std::string>& args);

// The render command's arguments (those after "render") as a request and
// the song path; false with a message (usage error, status 2).
bool ParseRenderArguments(const std::vector<std::string>& args, ExportRequest* request,
                          std::string* songPath, std::string* error);

// kvtr render with parsed arguments: loads the song, renders, reports.
// Returns the exit status.
int RunRender(const ExportRequest& request, const std::string& songPath);
