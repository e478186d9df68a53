// Virtual resource paths ("tamarind://data/...", "tamarind://internal/...",
// "tamarind://external/...") mapped to folders beside the executable, and the
// C file opens that everything reading or writing files goes through.
// Main thread only: the executable's folder is looked up once and cached.
#pragma once

#include <cstdio>
#include <string>

#include "runtime/text.h"

// Bare names become "tamarind://data/" + name; schemes, "./" and "/" stay.
String MakeDataPath(const String& path);

// Virtual path -> native path ("" for an unknown prefix). The executable's
// folder comes from /proc/self/exe.
String ResolvePath(const String& path);

// fopen of ResolvePath(path); null on failure.
FILE* OpenNativeFile(const String& path, const char* mode);

// ResolvePath(path) as the bytes the C library takes (UTF-8).
std::string NativePath(const String& path);

// Folder of an executable path: every "\" becomes "/", cut before the last "/".
String DirectoryOfExecutable(const String& executablePath);

// The executable's folder ("/" separators, no trailing slash).
String AppDirectory();

// Test seam: resolve paths as if the executable were executablePath; ""
// goes back to /proc/self/exe. Clears both cached folders.
void SetExecutablePathForTesting(const String& executablePath);
