// Whether the song differs from the last time it matched a file (start-up
// with the blank song, a save, a load). Every stored field counts: cells,
// order entries, instrument values, descriptions, length and speed; the file
// name does not. Undoing back to the file's state counts as no change.
//
// The panel's spinners clamp the shown instrument's fields (an untouched
// instrument's WAV and ENV of 0 become 1) and a loaded song's length and
// speed in the update after it appears; such settling is no change of the
// person's, so the comparison copy is taken after it. Main thread: the
// tracker's Update calls TrackSongChanges at its end.
#pragma once

// The song in memory matches a file (or is the new blank song): the copy to
// compare with is taken at the end of the current update.
void SongMatchesFile();
// The song counts as unsaved whatever it holds (a restored recovery file).
void MarkSongUnsaved();
// The song may match the file again (an undo or redo): it counts as
// unchanged again when it does, unless it was marked unsaved.
void RecheckSongChanges();
// End of every update: notes whether the song has changed.
void TrackSongChanges();
// True when the song has changes that no file holds.
bool SongHasUnsavedChanges();
