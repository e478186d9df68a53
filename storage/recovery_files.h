// The recovery files of autosave and of an unplanned end, in the songs
// folder's "autosave/" subfolder (storage/songs_folder.h), and the marker
// there that says the last run ended with unsaved changes. File names carry
// the song's name and the time: "<name>@YYYYMMDD-HHMMSS-mmm.dat", the name
// percent-encoded so that it comes back exactly ("(new song)" when it had
// none). Only names and folders are handled here; the song is written by the
// song file code. Main thread (and a forked child after a crash).
#pragma once

#include <string>
#include <vector>

#include "runtime/text.h"

constexpr int kRecoveryFilesKept = 20;

// The marker's file name inside the autosave folder.
extern const char16_t kUnsavedMarker[];

// Creates the autosave folder when missing; false (with one line on
// stderr) when it cannot be created.
bool PrepareAutosaveFolder();

// File name (no folder) for songName at the current local time.
String RecoveryFileName(const String& songName);
// The song name a recovery file name was made from.
String SongNameOfRecoveryFile(const String& fileName);

// Full paths of the recovery files, the newest first.
std::vector<String> RecoveryFilesNewestFirst();
// Removes all but the newest `keep` recovery files.
void PruneRecoveryFiles(int keep);

// Writes the bytes of a song file as the recovery file fileName (through a
// temporary file and a rename, without waiting for the disk), sets the
// marker and keeps the newest kRecoveryFilesKept. One line on stderr and
// false when it fails. Plain system calls only: safe on a thread of its
// own (one at a time) and in a forked child.
bool WriteRecoveryBytes(const String& fileName, const std::string& bytes);

bool UnsavedMarkerExists();
// Creates the marker; false when it cannot be written.
bool SetUnsavedMarker();
void ClearUnsavedMarker();
