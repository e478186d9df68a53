// Steps of the scenarios that save songs: a song file of the test's own in
// the songs folder, naming the song in the file name field, and F11 with
// the confirmation question answered.
#pragma once

#include <string>

#include "tests/e2e/tracker_session.h"

constexpr int kFileNameFieldX = 100, kFileNameFieldY = 450;
extern const char kSaveQuestion[];  // "File Operation"

// A song file in the songs folder, removed when the scenario ends.
struct SongFile {
  SongFile(const TrackerSession& tracker, const std::string& stem);
  ~SongFile();
  std::string name, path;
};

// Names the song in the file name field and checks it is shown; a busy
// machine may drop a typed character, so a wrong name is erased and typed
// again. `erase` Backspaces first empty a name that is already there.
void EnterFileName(TrackerSession& tracker, const std::string& name, int erase = 0);

// F11 and an answer to the confirmation question (Return: OK, Escape:
// Cancel). False when the question never came or did not go.
bool SaveAnswering(TrackerSession& tracker, const std::string& key);
