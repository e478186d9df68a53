// The keys that work on blocks of the pattern and on the whole song:
// Ctrl + A (select all), Ctrl + C / X / V (copy, cut, paste the block),
// Ctrl + Shift + V (mix-paste), Delete of a selection, Ctrl (+ Shift) +
// Up / Down (transpose a semitone / an octave), Shift + Insert / Backspace
// (insert / delete a line), Ctrl + I (interpolate volumes), Ctrl + D (clone
// the pattern) and Ctrl + N (new song).
//
// The block is the selection, or the cursor's cell without one
// (ui/block_selection.h). Copying works in Editing and Standby, every change
// needs Editing; none of the keys acts while a text field takes the typing,
// and only Ctrl + N while the help page covers the pattern.
// The block clipboard is not the track clipboard of F9 / F10.
// ApplyBlockKeys is an editor step of c_SoundEngine::Update, after the
// selection follows the cursor; main thread only.
#pragma once

#include "ui/block_operations.h"

void ApplyBlockKeys();
// The block clipboard (empty at start).
const BlockClip& BlockClipboard();
void ClearBlockClipboard();

// Ctrl + N after the unsaved-changes question: the blank song with a new
// history, no file name, position 0.
void StartNewSong();

// Ctrl + Q: quits as closing the window does (the unsaved-changes question
// first, at the next update).
void ApplyQuitKey();
