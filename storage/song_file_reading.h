// Reading the bytes of a song file from any path a person can hand over
// (the command line, the file chooser, a recovery file, a render): only a
// regular file of at most the largest size a song file can have is read,
// and nothing waits on what is no file (a named pipe, a device, a socket).
// Every song-reading path goes through ReadSongFileBytes. Any thread.
#pragma once

#include <string>

// The largest song file: 16 columns of 8 192 cells in UTF-16 with room to
// spare (a full song is under 2 MB).
constexpr long kLargestSongFileBytes = 4L * 1024 * 1024;

// The reasons given for files that are refused before reading.
extern const char kNotARegularFile[];  // "not a regular file"
extern const char kFileTooLarge[];     // "file too large"

// Reads the whole file at native path `path` into *bytes. False with the
// reason in *reason: kNotARegularFile, kFileTooLarge or the system's message
// ("No such file or directory", "Permission denied").
bool ReadSongFileBytes(const std::string& path, std::string* bytes, std::string* reason);
