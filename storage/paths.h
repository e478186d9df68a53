// Virtual resource paths ("tamarind://data/...", "tamarind://internal/...",
// "tamarind://external/...") mapped to folders beside the executable, and the
// C file opens that everything reading or writing files goes through.
#pragma once

#include <cstdio>

#include "shell/runtime/text.h"

// Bare names become "tamarind://data/" + name; schemes, "./" and "/" stay.
String MakeDataPath(const String& path);

// Virtual path -> native path ("" for an unknown prefix). The executable's
// folder comes from /proc/self/exe.
String ResolvePath(const String& path);

// fopen of ResolvePath(path); null on failure.
FILE* OpenNativeFile(const String& path, const char* mode);
