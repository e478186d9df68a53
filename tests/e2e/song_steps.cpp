/*
 * Types a song's name into the tracker and answers its save question. A scenario makes a SongFile,
 * passes its name to EnterFileName() and then calls SaveAnswering(). Failures are recorded without
 * ending the test, so SaveAnswering() also returns false.
 */
#include "tests/e2e/song_steps.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

const char kSaveQuestion[] = "File Operation";

// The process id keeps concurrent runs apart. path is built from name, so name must stay declared
// first.
SongFile::SongFile(const TrackerSession& tracker, const std::string& stem)
    : name(stem + "_" + std::to_string(getpid()) + ".dat"), path(tracker.SongsDir() + "/" + name) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

SongFile::~SongFile() {
  std::error_code ignored;
  fs::remove(path, ignored);
}

void EnterFileName(TrackerSession& tracker, const std::string& name, int erase) {
  // Reads one cell past the name, so a leftover character there fails the match.
  auto shown = [&] {
    return tracker.Text(11, 441, static_cast<int>(name.size()) + 1, kPatternArea);
  };
  std::string got;
  for (int attempt = 0; attempt < 3 && got != name + " "; ++attempt) {
    tracker.Click(kFileNameFieldX, kFileNameFieldY);
    // Retries ignore `erase` and clear the name's length plus two.
    int backspaces = attempt > 0 ? static_cast<int>(name.size()) + 2 : erase;
    if (backspaces > 0)
      tracker.Keys(std::vector<std::string>(backspaces, "BackSpace"),
                   std::chrono::milliseconds(40));
    tracker.TypeText(name);
    tracker.Keys({"Return"});
    got = tracker.WaitForText("file_name", name + " ", shown);
  }
  EXPECT_EQ(got, name + " ");
}

bool SaveAnswering(TrackerSession& tracker, const std::string& key) {
  tracker.Keys({"F11"});
  unsigned long question = tracker.WaitForDialog(kSaveQuestion);
  if (!question) {
    ADD_FAILURE() << "no \"" << kSaveQuestion << "\" question after F11";
    return false;
  }
  if (!tracker.AnswerDialog(question, "", {key})) {
    ADD_FAILURE() << "the question did not close on " << key;
    return false;
  }
  return true;
}
