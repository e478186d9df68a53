// Where songs live: the one place that names the songs folder, its
// "autosave/" subfolder for recovery files, and the rule that keeps typed
// song names inside it. The songs folder is the user's own data, kept apart
// from the program's read-only data folder: $KVTR_SONGS when set, else
// $XDG_DATA_HOME/kvtr/songs, else ~/.local/share/kvtr/songs, made on first
// use. The virtual folder "tamarind://data/songs/" resolves here
// (paths.cpp); song saving and loading, the file requesters and autosave ask
// here too.
//
// Also the one-time copy of songs from the folder older builds saved into
// (data/songs beside the program) into the songs folder.
// Main thread only; the environment is read at every call.
#pragma once

#include <string>

#include "runtime/text.h"

// Native path of the songs folder, absolute and ending in "/"; "" when no
// home folder can be found.
String SongsFolder();
// SongsFolder() + "autosave/" ("" when there is no songs folder).
String AutosaveFolder();

// Makes the songs folder (and its parents) when missing. False with the
// reason, one line naming the folder, in *why.
bool MakeSongsFolder(std::string* why);
// SongsFolder(), made first when missing: the start folder of the file
// requesters. A folder that cannot be made is returned all the same; what
// then reads or writes in it fails and says so.
String MadeSongsFolder();

// True when SongsFolder() + name stays inside the songs folder: no ".."
// climbs above it and the name is not absolute. "" stays (it is the folder).
bool StaysInsideSongsFolder(const String& name);

// The name of a path chosen in a file requester relative to the songs
// folder (as named, or with its links resolved), or "" when the path lies
// elsewhere.
String NameInsideSongsFolder(const String& path);

struct SongCopy {
  int copied = 0;        // files copied
  int kept = 0;          // files the songs folder already had, left as they were
  bool failed = false;   // a file could not be copied; the copy is tried again next time
  bool skipped = false;  // nothing to do: no old folder, or it was copied before
  std::string error;     // the first failure, when failed
};

// Copies the song files at the top of `from` (regular files whose text
// begins with "VTR1"; no subfolder such as its "autosave/") that `to` lacks,
// never overwriting and never removing anything in `from`. A note in `to`
// remembers that `from` was copied, so later calls skip it even when the
// user has deleted copies since.
SongCopy CopySongsOnce(const std::string& from, const std::string& to);

// At start: the one-time copy from <program folder>/data/songs into the
// songs folder, with one line on stderr when songs were copied or could not
// be.
void CopySongsFromOldPlace();

// At start: the example songs that come with the program (the data folder's
// "examples/") copied into the songs folder's "examples/" the first time,
// never over a file there; an example the user deleted stays deleted (the
// copy note of CopySongsOnce). Silent unless a copy fails.
void CopyExampleSongs();

// Test seam: songs in folder instead ("" goes back to the normal place).
void SetSongsFolderForTesting(const String& folder);
