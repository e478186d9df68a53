// Saving and loading the song as a "VTR1" text file in the songs folder.
// Both return the status text the screen shows after "Status:".
#pragma once

#include "shell/runtime/text.h"

String SaveSong(const String& name);
String LoadSong();
