// Opening a song file by its path anywhere on disk (the command line's
// SONG), rather than by name in the songs folder. Main thread.
#pragma once

#include <string>

// Loads the file into the song model. On failure the song is untouched and
// `reason` says why: the system's message ("No such file or directory",
// "Permission denied"), "not a regular file", "file too large" or
// SongTextProblem's.
bool LoadSongFile(const std::string& path, std::string* reason);

// The file name at the end of a path ("a/b/tune.dat" -> "tune.dat").
std::string FileNameOfPath(const std::string& path);
