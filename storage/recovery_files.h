// The recovery files of autosave and of an unplanned end, in the songs
// folder's "autosave/" subfolder (storage/songs_folder.h). Several trackers
// may run at once on one songs folder, so each running tracker is an owner
// with a tag of its own ("<start time>-p<pid>") and everything it leaves
// there carries that tag:
//   "<owner>.lock"     held with flock while the tracker runs (from its
//                      first recovery file on);
//   "<owner>.unsaved"  the marker: its last recovery file holds changes
//                      that no song file has;
//   "<owner>~<name>@YYYYMMDD-HHMMSS-mmm.dat"  its recovery files, the song's
//                      name percent-encoded so that it comes back exactly
//                      ("(new song)" when it had none).
// A tracker prunes, marks and clears only its own files. At start the
// recovery of every owner whose lock is free and whose marker is set is
// offered; files nobody will be asked about again are removed after
// kDeclinedRecoveryDays. Files of older builds ("<name>@<time>.dat" with the
// marker "unsaved-changes") are the owner "". Only names and folders are
// handled here; the song is written by the song file code. Main thread (and
// a forked child after a crash).
#pragma once

#include <string>
#include <vector>

#include "runtime/text.h"

constexpr int kRecoveryFilesKept = 20;
constexpr int kDeclinedRecoveryDays = 7;

// The marker of older builds' recovery files, inside the autosave folder.
extern const char16_t kUnsavedMarker[];

// Creates the autosave folder when missing; false (with one line on
// stderr) when it cannot be created.
bool PrepareAutosaveFolder();

// Takes a new owner tag for this tracker (an owner taken before in this
// process is released first: its tracker has ended). Its lock is taken with
// its first recovery file, so a start that writes none makes no folder.
void ClaimRecoveryOwner();
// This tracker's owner tag ("" before the first claim).
String RecoveryOwner();

// File name (no folder) for songName at the current local time.
String RecoveryFileName(const String& songName);
// The song name a recovery file name was made from.
String SongNameOfRecoveryFile(const String& fileName);
// The owner tag a recovery file name carries ("" for older builds' files).
String OwnerOfRecoveryFile(const String& fileName);
// "YYYY-MM-DD HH:MM" of the time in a recovery file name ("" when none).
String TimeOfRecoveryFile(const String& fileName);

// Full paths of every owner's recovery files, the newest first.
std::vector<String> RecoveryFilesNewestFirst();
// Full paths of one owner's recovery files, the newest first.
std::vector<String> RecoveryFilesOf(const String& owner);
// Removes all but the newest `keep` of this tracker's recovery files.
void PruneRecoveryFiles(int keep);

// Writes the bytes of a song file as the recovery file fileName (through a
// temporary file and a rename, without waiting for the disk), sets this
// tracker's marker and keeps its newest kRecoveryFilesKept. One line on
// stderr and false (the reason in *why when given) when it fails. Plain
// system calls only: safe on a thread of its own (one at a time) and in a
// forked child.
bool WriteRecoveryBytes(const String& fileName, const std::string& bytes,
                        std::string* why = nullptr);

// This tracker's marker.
bool UnsavedMarkerExists();
// Creates the marker; false when it cannot be written.
bool SetUnsavedMarker();
void ClearUnsavedMarker();

// A tracker that ended with unsaved changes: its owner tag and recovery
// files, the newest first.
struct RecoveryOffer {
  String owner;
  std::vector<String> files;
};
// Every owner with a marker that is not running (its lock free), the one
// with the newest file first; never this tracker. The locks of the owners
// offered are held until ReleaseRecoveryOffers, so that a tracker starting
// at the same time does not offer them too.
std::vector<RecoveryOffer> RecoveryOffers();
void ReleaseRecoveryOffers();
// The owner's changes were declined or taken over: its marker goes, its
// files stay until they are kDeclinedRecoveryDays old.
void ForgetRecoveryOffer(const String& owner);
// Removes the files of owners that are not running and have no marker once
// they are older than kDeclinedRecoveryDays, and their lock files when no
// file is left.
void RemoveOldRecoveryFiles();
