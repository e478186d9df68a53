// Saving and loading the song as a "VTR1" text file in the songs folder
// "tamarind://data/songs/". Both return the status text the screen shows
// after "Status:". Called from the instrument panel (F11, F12); main thread.
#pragma once

#include "runtime/text.h"

// "Enter a Name...", "Save Failed..." (not confirmed), "Saving Failed!" or
// "File Saved...". The file is written beside the old one and renamed over it
// only when every byte reached the disk, so a failed save keeps the old file.
String SaveSong(const String& name);
// Asks for a file; "Loading Failed!" or "File Loaded...". Sets songFileName.
String LoadSong();

// The part of a chosen path inside the songs folder: what follows the last
// "/" preceded by "songs", else the path without its first character.
String SongNameOfPath(const String& path);
