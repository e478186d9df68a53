#include "ui/unsaved_changes.h"

#include "song/song_snapshot.h"
#include "ui/editor_state.h"

namespace {

SongSnapshot savedSong;
bool takePending = true;
bool changed = false;
bool markedUnsaved = false;
int shownInstrument = 0;
// The columns are 16 x 8 192 cells: each update compares two of them in
// turn, so a change is seen within eight updates, and every question of
// SongHasUnsavedChanges compares them all.
constexpr int kColumnsPerUpdate = 2;
int nextColumn = 0;

}  // namespace

void SongMatchesFile() {
  takePending = true;
  changed = false;
  markedUnsaved = false;
}

void MarkSongUnsaved() {
  takePending = false;
  changed = true;
  markedUnsaved = true;
}

void RecheckSongChanges() {
  if (!markedUnsaved) changed = false;
}

void TrackSongChanges() {
  if (takePending) {
    savedSong.Take();
    takePending = false;
    shownInstrument = currentInstrument;
    return;
  }
  if (changed) return;
  if (currentInstrument != shownInstrument) {
    // Shown for the first time in this update: only its clamps changed it.
    savedSong.TakeInstrument(currentInstrument);
    shownInstrument = currentInstrument;
  }
  changed =
      !savedSong.MatchesAllButColumns() || !savedSong.MatchesColumns(nextColumn, kColumnsPerUpdate);
  nextColumn = (nextColumn + kColumnsPerUpdate) % kColumns;
}

bool SongHasUnsavedChanges() {
  if (takePending) return changed;
  return changed || !savedSong.MatchesSong();
}
