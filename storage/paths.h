// Virtual resource paths ("tamarind://data/...", "tamarind://internal/...",
// "tamarind://external/...") mapped to folders found from the executable's
// own location, and the C file opens that everything reading or writing
// files goes through. "tamarind://data/songs/" is the exception: it is the
// user's songs folder (songs_folder.h), not part of the program's data.
// Main thread only: the executable's and the data folder are looked up once
// and cached.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/text.h"

// The value of an environment variable, "" when it is not set.
std::string EnvironmentValue(const char* name);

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

// The program's read-only data folder (fonts, images, waveforms), found from
// the executable's folder so that a moved installation still finds it: the
// first of DataFolderCandidates() that exists, else the first of them.
String DataFolder();
// In the build tree the data lies in "data" beside the program; installed,
// the program is <prefix>/bin/kvtr and its data <prefix>/share/kvtr.
std::vector<String> DataFolderCandidates();

// "" when the data folder holds every one of `files`; else one line that
// names what is missing and the folder(s) looked in.
std::string DataFolderProblem(const std::vector<std::string>& files);

// Test seam: resolve paths as if the executable were executablePath; ""
// goes back to /proc/self/exe. Clears every cached folder.
void SetExecutablePathForTesting(const String& executablePath);
