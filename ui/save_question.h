// Saving the song from the tracker, and the question that guards unsaved
// changes before the song is closed or replaced:
//   "Save changes to NAME before closing?" (Yes / No / Cancel, title "KVTR")
// Yes saves without the overwrite question, asking for a name in a save
// requester when the song has none. Called from the tracker's Update; the
// dialogs block the main thread while open.
#pragma once

#include "runtime/text.h"

// Saves under songFileName (".dat" added unless it ends so) with the
// overwrite question or without it, and returns the status text; a song
// opened from outside the songs folder whose name is unchanged is saved back
// to its own file. A saved song has no unsaved changes left.
String SaveCurrentSong(bool askBeforeOverwrite);

// True when the tracker may go on to `before` ("closing", "loading another
// song"): nothing unsaved, the song was saved, or the person answered No.
// False for Cancel, a closed question or requester, or a failed save (the
// status text then says why).
bool SaveChangesFirst(const String& before);

// The window's close request: true when the process may end at once
// (nothing unsaved); otherwise the question is asked by
// HandleCloseRequest in the next update.
bool QuitRequestedByWindow();
// Start of every update: asks a pending close question and ends the process
// with status 0 when the answer allows it.
void HandleCloseRequest();
