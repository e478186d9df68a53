// Saving and loading the song as a "VTR1" text file in the songs folder
// (storage/songs_folder.h). Both return the status text the screen shows
// after "Status:". Called from the instrument panel (F11, F12), the closing
// question and autosave; main thread.
#pragma once

#include "runtime/text.h"

// "Enter a Name...", "Save Failed..." (not confirmed), "Saving Failed!" or
// "File Saved...". The file is written beside the old one and renamed over it
// only when every byte reached the disk, so a failed save keeps the old file.
// The name gets ".dat" when it has no extension (WithSongExtension); a name
// leading out of the songs folder, or a songs folder that cannot be made, is
// refused with one line on stderr.
String SaveSong(const String& name);
// The same without the overwrite question: the person has just said yes.
String SaveSongWithoutAsking(const String& name);

// name + ".dat" when its last part has no extension ("mytune", ".x"); else name.
String WithSongExtension(const String& name);

// Asks for a file, starting in the songs folder (made first when missing);
// "Loading Failed!" or "File Loaded...". Sets songFileName
// only when the song was loaded: a failed load changes nothing.
String LoadSong();

// Loads a song file by native path; false (song unchanged) when it cannot be
// read or is not a song, or, with complete, when it is shorter than its
// header says (a recovery file cut short).
bool ReadSongFile(const String& path, bool complete = false);

// The part of a chosen path inside the songs folder: what follows the songs
// folder itself when the path lies in it, else what follows the last "/"
// preceded by "songs", else the path without its first character.
String SongNameOfPath(const String& path);
