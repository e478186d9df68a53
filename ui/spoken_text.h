// The texts the tracker speaks, built from the values the screen shows: plain
// functions of their arguments, so that a table of cases checks each one.
// Numbers read as the screen writes them, in hexadecimal ("line 0F").
// Used by ui/spoken_tracker.h on the main thread.
#pragma once

#include "runtime/text.h"

// One pattern cell as stored: note character, octave digit, volume digit,
// instrument digit.
struct CellChars {
  char16_t note = u'.', octave = u'0', volume = u'0', instrument = u'0';
  bool operator==(const CellChars& o) const {
    return note == o.note && octave == o.octave && volume == o.volume && instrument == o.instrument;
  }
  bool operator!=(const CellChars& o) const { return !(*this == o); }
};

// The note field alone: "C sharp 3", "D 4", "empty", "note off",
// "slide down", "slide up", "pattern end"; "unknown note" for a character
// the screen shows as "???".
String SpokenNote(char16_t note, char16_t octave);
// "volume 8", "volume A": the digit as the screen shows it, letters upper case.
String SpokenVolume(char16_t volume);
// The whole cell: a note with its volume and instrument ("C sharp 3, volume
// 8, instrument 1"); a marker or an empty note with its volume only when
// that is not 0 ("empty", "slide up, volume 4").
String SpokenCell(const CellChars& cell);

// "line 0F, ", "voice 2, ".
String LinePrefix(int line);
String VoicePrefix(int voice);
// "position 03, pattern 05".
String SpokenPosition(int position, int pattern);
// A block selection: "selected lines 04 to 07, voices 1 to 2" ("line 04",
// "voice 1" for one).
String SpokenSelection(int firstLine, int lastLine, int firstVoice, int lastVoice);
// "playing", "editing", "standby" for a transport state.
String SpokenTransport(int transportState);

// The panel's values as their labels read: "instrument 2, bass drum" (the
// description without its padding; the number alone when it is blank),
// "octave 3", "speed 6", "length 02", "WAV 4", "PWM 0", "SWP 0", "ENV 0F",
// "E2P 0", "ARP 47", "SPD 0", "AMT F".
String SpokenInstrument(int instrument, const String& description);
enum class PanelValue { kOctave, kSpeed, kLength, kWav, kPwm, kSwp, kEnv, kE2p, kArp, kSpd, kAmt };
String SpokenPanelValue(PanelValue which, int value);

// A character typed into a text field: the character itself, or its name
// where a speech server would read a sign as nothing ("space", "dot").
String SpokenChar(char16_t c);
// A text field's whole text, "blank" when it holds only spaces.
String SpokenFieldText(const String& text);

// A status text worth saying again: false when it differs from the last one
// only in its digits ("Exporting 41%" after "Exporting 40%").
bool IsNewStatus(const String& previous, const String& next);

// What a dialog is for, said before it opens: "Save song", "Load song",
// "Export", or a question's own text (after "Save song, " for the question
// of a save).
String SpokenDialog(const String& title, const String& text);
