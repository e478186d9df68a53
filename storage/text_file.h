// Whole-file text loading with encoding detection, and the state file
// "./.tamarindstate" in the working directory. The song loader reads song
// files through LoadText and the bitmap font its description file.
// Main thread only.
#pragma once

#include "runtime/text.h"

// LoadTextFile(MakeDataPath(path)).
String LoadText(const String& path);
// The whole file decoded (UTF-16 BE/LE, UTF-8 with or without mark, else one
// unit per byte); "" when it cannot be opened.
String LoadTextFile(const String& path);

// Writes the text UTF-8 encoded: 0, -1 when the file cannot be opened for
// writing, -2 when not every byte reached it.
int SaveStateText(const String& text);
// The decoded state file, "" when it cannot be opened.
String LoadStateText();
