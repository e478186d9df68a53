// Saving and loading the song as a "VTR1" text file in the songs folder
// (storage/songs_folder.h). Both return the status text the screen shows
// after "Status:". Called from the instrument panel (F11, F12), the closing
// question and autosave; main thread.
#pragma once

#include <string>

#include "runtime/text.h"

// "Enter a Name...", "Save Failed..." (not confirmed), "Saving Failed!" or
// "File Saved...". The file is written beside the old one and renamed over it
// only when every byte reached the disk, so a failed save keeps the old file.
// The name gets ".dat" unless it ends so (WithSongExtension); a name
// leading out of the songs folder is refused. Every failure is told with one
// line on stderr and a message naming the file and the reason ("Cannot save
// FILE: REASON", title "KVTR").
String SaveSong(const String& name);
// The same without the overwrite question: the person has just said yes.
String SaveSongWithoutAsking(const String& name);

// The full path of the song's file when it was opened from outside the songs
// folder (the command line, the chooser elsewhere); "" otherwise.
extern String outsideSongFile;
// True while the song's file lies outside the songs folder and the name
// field still shows that file's name: F11 then saves back to it.
bool SongIsFromOutside();
// Saves to outsideSongFile (after the overwrite question when ask); the
// same status texts as SaveSong.
String SaveSongToOutsideFile(bool ask);
// After a song was loaded from path: the name field gets its name inside the
// songs folder, or its file name with outsideSongFile set when it lies
// elsewhere.
void OpenedFromPath(const String& path);

// name + ".dat" unless it already ends in ".dat" in any case ("tune v1.2"
// becomes "tune v1.2.dat", "x." becomes "x.dat"); a folder or "" stays.
String WithSongExtension(const String& name);

// Asks for a file, starting in the songs folder (made first when missing);
// "Loading Failed!" or "File Loaded...". Sets songFileName (OpenedFromPath)
// only when the song was loaded: a failed load changes nothing but shows
// the reason ("Cannot load FILE: REASON", title "KVTR").
String LoadSong();

// Loads a song file by native path; false (song unchanged, the reason in
// *reason when given) when it cannot be read (storage/song_file_reading.h:
// no regular file, too large) or is not a song, or, with complete, when it is
// shorter than its header says (a recovery file cut short).
bool ReadSongFile(const String& path, bool complete = false, std::string* reason = nullptr);

// The part of a chosen path inside the songs folder: what follows the songs
// folder itself when the path lies in it, else what follows the last "/"
// preceded by "songs", else the path without its first character.
String SongNameOfPath(const String& path);
