// Notes that reach a note field other than as the typed character: MIDI
// notes, mapped by pitch to a piano key and an octave digit, and, in the
// position layout ("Layout KEY"), the piano keys read from the places of the
// keys that typed the characters, whatever characters those are. Called by
// the editor steps (the typed character step and the MIDI note step), main
// thread only.
#pragma once

struct PianoNote {
  char16_t key;  // one of the piano keys of the note code table
  int octave;    // 0..3, the octave digit of the cell
};

// The key and octave digit that sound MIDI note midiNote, named as the screen
// names notes (MIDI 60 = C-4, A-4 = 440 Hz = MIDI 69). In preferredOctave
// when one of its 29 keys has that pitch, else in the nearest octave 0..3
// that has it. False for notes outside C-0..E-5 (MIDI 12..76).
bool PianoNoteOfMidi(int midiNote, int preferredOctave, PianoNote* out);

// The piano key at the position that key code `code` names (the codes of
// EvKeyPosition name places as a US keyboard labels them): the keys of the
// German piano rows, so code 'Z' is "y" and code 'Y' is "z". 0 for others.
char16_t PianoKeyAtPosition(int code);

// What a typed character means to the field under the cursor in the chosen
// layout; `place` is where its key is (LastTypedCharPlace). In the position
// layout a note field takes the piano key at that place (not while Shift is
// held), else only the markers ".", "+", "#", "-" and "<" typed, so that the
// character of a piano key never enters as something else; a volume field
// takes the typed character. In the other layouts: ApplyLayout.
int TypedCharInLayout(int typed, int place, bool noteField);

// The MIDI note step, in an update that took no typed character: the oldest
// waiting MIDI note enters the note field exactly like its piano key in the
// octave PianoNoteOfMidi gives (in Standby it only plays). One note per
// update, typed ones first, so a chord enters one note after the other, in
// the order they arrived, after the notes typed before. While a text field
// takes the typed characters the waiting notes are dropped.
void EnterMidiNote();
