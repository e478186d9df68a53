// Whole-file text loading with encoding detection, and the program's state
// file in the user's state folder (StateFilePath). The song loader reads song
// files through LoadText and the bitmap font its description file; the
// tracker keeps its remembered settings in the state text.
// Main thread only.
#pragma once

#include <string>

#include "runtime/text.h"

// LoadTextFile(MakeDataPath(path)).
String LoadText(const String& path);
// The whole file decoded (UTF-16 BE/LE, UTF-8 with or without mark, else one
// unit per byte); "" when it cannot be opened.
String LoadTextFile(const String& path);

// Where the state text lives, as the bytes the C library takes:
// $XDG_STATE_HOME/kvtr/state when XDG_STATE_HOME is an absolute path, else
// $HOME/.local/state/kvtr/state, else "./.tamarindstate" in the working
// directory. Read from the environment at every call.
std::string StateFilePath();

// Writes the text UTF-8 encoded to StateFilePath(), creating its folders
// (private to the user) first: 0, -1 when the file cannot be opened for
// writing, -2 when not every byte reached it.
int SaveStateText(const String& text);
// The decoded state file, "" when it cannot be opened.
String LoadStateText();
