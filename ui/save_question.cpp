/*
 * Saves the current song and holds back closing or replacing it while changes are unsaved. A close
 * request with unsaved changes only sets closeRequested; HandleCloseRequest picks it up in an
 * update and asks through SaveChangesFirst, which saves through SaveCurrentSong. Whether a save
 * worked is told by its status text alone.
 */
#include "ui/save_question.h"

#include <cstdio>

#include "runtime/runtime_error.h"
#include "song/song.h"
#include "song/song_file.h"
#include "storage/dialogs.h"
#include "storage/songs_folder.h"
#include "ui/autosave.h"
#include "ui/unsaved_changes.h"

namespace {

// Success is recognised by this exact text, so it has to match what the save functions return;
// otherwise a written song still counts as unsaved and closing stops.
constexpr char16_t kSaved[] = u"File Saved...";
bool closeRequested = false;

// The name for a song that has none, from a save requester in the songs
// folder; "" when cancelled or chosen outside it.
String AskForName() {
  String chosen =
      ChooseFile(u"Save the Song in DATA/SONGS/ as...", u"SongData:dat", true, MadeSongsFolder());
  if (chosen.empty()) return String();
  String name = NameInsideSongsFolder(chosen);
  if (name.empty())
    std::fprintf(stderr, "Not saved: %s lies outside the songs folder %s\n",
                 EncodeUtf8(chosen).c_str(), EncodeUtf8(SongsFolder()).c_str());
  return name;
}

}  // namespace

String SaveCurrentSong(bool askBeforeOverwrite) {
  String status;
  if (SongIsFromOutside()) {
    status = SaveSongToOutsideFile(askBeforeOverwrite);
  } else {
    songFileName = WithSongExtension(songFileName);
    status = askBeforeOverwrite ? SaveSong(songFileName) : SaveSongWithoutAsking(songFileName);
  }
  if (status == kSaved) {
    SongMatchesFile();
    ForgetRecovery();
  }
  return status;
}

bool SaveChangesFirst(const String& before) {
  if (!SongHasUnsavedChanges()) return true;
  const String song = songFileName.empty() ? String(u"the new song") : songFileName;
  int answer =
      AskYesNoCancel(u"KVTR", u"Save changes to " + song + u" before " + before + u"?", false);
  // 0 is No and 1 is Yes; any other answer counts as Cancel.
  if (answer == 0) return true;
  if (answer != 1) return false;
  if (songFileName.empty()) {
    String name = AskForName();
    if (name.empty()) {
      statusText = u"Save Failed...";
      return false;
    }
    songFileName = name;
  }
  statusText = SaveCurrentSong(false);
  return statusText == kSaved;
}

bool QuitRequestedByWindow() {
  if (SongHasUnsavedChanges()) {
    closeRequested = true;
    return false;
  }
  ForgetRecovery();
  return true;
}

void HandleCloseRequest() {
  if (!closeRequested) return;
  // Cleared before asking, so after a Cancel the next update does not ask again.
  closeRequested = false;
  if (!SaveChangesFirst(u"closing")) return;
  // Needed after No, where SaveCurrentSong never ran.
  ForgetRecovery();
  QuitApplication();
}
