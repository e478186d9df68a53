// Whole-file text loading with encoding detection, and the state file.
#pragma once

#include "shell/runtime/text.h"

// LoadTextFile(MakeDataPath(path)).
String LoadText(const String& path);
// The whole file decoded (UTF-16 BE/LE, UTF-8 with or without mark, else one
// unit per byte); "" when it cannot be opened.
String LoadTextFile(const String& path);

int SaveStateText(const String& text);
String LoadStateText();
