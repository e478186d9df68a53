// Where songs live: the one place that names the songs folder, its
// "autosave/" subfolder for recovery files, and the rule that keeps typed
// song names inside it. Song saving and loading, the file requesters and
// autosave ask here. Main thread only.
#pragma once

#include "runtime/text.h"

// Native path of the songs folder, ending in "/".
String SongsFolder();
// SongsFolder() + "autosave/".
String AutosaveFolder();

// True when SongsFolder() + name stays inside the songs folder: no ".."
// climbs above it and the name is not absolute. "" stays (it is the folder).
bool StaysInsideSongsFolder(const String& name);

// The name of a path chosen in a file requester relative to the songs
// folder, or "" when the path lies elsewhere.
String NameInsideSongsFolder(const String& path);

// Test seam: songs in folder instead ("" goes back to the normal place).
void SetSongsFolderForTesting(const String& folder);
