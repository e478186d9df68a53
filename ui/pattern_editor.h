// The pattern editor: order list insert and delete, the cursor keys with the
// held-key repeat, typed characters with the keyboard layout, volume digits,
// note entry and copy and paste of one voice's track.
// Every edit replaces one character of a column string in place, so columns
// never change length. Editor steps, called in their order by
// c_SoundEngine::Update (listed in ui/sound_engine.h) on the main thread.
#pragma once

#include "runtime/text.h"

// The order list step (Insert / Backspace), only while no text field is active.
void EditOrderList();
// The cursor keys step: Tab, Right, Left, Page Up, Page Down, Up, Down.
void MoveCursor();
// The mouse in the pattern step: a click on a pattern line moves the cursor to
// its line and, on a voice's note or volume digit, to that field; the wheel
// over the pattern moves the cursor line like Up and Down. Neither acts
// while the help page covers the pattern.
void MoveCursorByMouse();
// The cursor line (1..32) and field (1..8; 0 left of the first voice) under
// the pointer; false when the pointer is not over the pattern's lines.
bool PointerPatternPlace(int* line, int* field);
// The typed character step: the next typed character, with the layout
// applied (TypedCharInLayout: in the position layout the piano keys go by
// the places of the keys), that the field under the cursor can use
// (characters it cannot use are passed over); 0 if none, or while a text
// field takes the characters. Delete becomes the character that empties the
// field ("." or "0").
int NextEditorChar();
// Keyboard layout: with "US" the y and z keys are swapped (lower case result).
int ApplyLayout(int c, int layout);
// The character to type for a note key under the current layout (the key
// itself with "DE"; "z" for the note key "y" with "US").
char16_t TypedKeyOfNote(char16_t noteKey);
// The volume digit step.
void EnterVolumeDigit(int c);
// The copy and paste track step: copy track, then paste track.
void CopyAndPasteTrack();
// The note entry step, with its preview; octave 0..3 is the octave digit
// written and sounded (entryOctave for typed notes).
void EnterNote(int c, int octave);

// Characters a note field accepts: "#", "+", "-".."<" and codes 97..127.
bool IsNoteChar(int c);
// Volume digits: "0".."9" and "a".."f".
bool IsVolumeChar(int c);
// ".", "+", "#" and "-": written with instrument and octave "0", no undo step.
bool IsMarkerChar(int c);
// "1".."9" for 1..9, "A".."F" for 10..15, "0" for 0.
char16_t InstrumentDigit(int n);
// Cell index of the pattern cursor's line.
int CursorCellIndex();

// The order list with an entry 0 inserted at position p (the last entry
// drops off), or with the entry at p removed.
void InsertOrderEntry(int p);
void DeleteOrderEntry(int p);
