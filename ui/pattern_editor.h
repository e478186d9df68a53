// The pattern editor: order list insert and delete, the cursor keys with the
// held-key repeat, typed characters with the keyboard layout, volume digits,
// note entry, copy and paste of one voice's track, and the 32-slot undo ring.
// Every edit replaces one character of a column string in place, so columns
// never change length. Steps of the editor step, called in their order by
// c_SoundEngine::Update on the main thread (undo also while Playing).
#pragma once

#include "runtime/text.h"

// Editor step 7 (Insert / Backspace), only while no text field is active.
void EditOrderList();
// Editor step 8: Tab, Right, Left, Page Up, Page Down, Up, Down.
void MoveCursor();
// Editor step 9: the next typed character with the layout applied, 0 if none.
int NextEditorChar();
// Keyboard layout: with "US" the y and z keys are swapped (lower case result).
int ApplyLayout(int c, int layout);
// Editor step 10.
void EnterVolumeDigit(int c);
// Editor step 11: copy track, then paste track.
void CopyAndPasteTrack();
// Editor step 12: note entry and its preview.
void EnterNote(int c);

// Characters a note field accepts: "#", "+", "-".."<" and codes 97..127.
bool IsNoteChar(int c);
// "1".."9" for 1..9, "A".."F" for 10..15, "0" for 0.
char16_t InstrumentDigit(int n);
// Cell index of the pattern cursor's line.
int CursorCellIndex();

void PushUndo();
void Undo();
// Slot 0..15 of every ring array takes the current column strings (Create).
void SeedUndoRing();

// The order list with an entry 0 inserted at position p (the last entry
// drops off), or with the entry at p removed.
void InsertOrderEntry(int p);
void DeleteOrderEntry(int p);
