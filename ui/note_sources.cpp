#include "ui/note_sources.h"

#include "shell/input_device.h"
#include "song/song.h"
#include "ui/controls.h"
#include "ui/editor_state.h"
#include "ui/pattern_editor.h"

namespace {

constexpr int kMidiOfC0 = 12;  // MIDI 60 is C-4
constexpr int kHighestOctave = 3;

}  // namespace

bool PianoNoteOfMidi(int midiNote, int preferredOctave, PianoNote* out) {
  // n counts semitones from C-0: an octave digit d and key code j show as n = 12 d + j.
  int n = midiNote - kMidiOfC0;
  if (n < 0 || n > 12 * kHighestOctave + kPianoKeys - 1) return false;
  int lowest = 0;
  while (n - 12 * lowest >= kPianoKeys) ++lowest;
  int highest = n / 12 < kHighestOctave ? n / 12 : kHighestOctave;
  int octave = preferredOctave < lowest    ? lowest
               : preferredOctave > highest ? highest
                                           : preferredOctave;
  *out = PianoNote{kNoteKeys[n - 12 * octave], octave};
  return true;
}

char16_t PianoKeyAtPosition(int code) {
  bool letter = code >= 'A' && code <= 'Z', digit = code >= '0' && code <= '9';
  if (!letter && !digit) return 0;
  // The German keyboard has y and z where a US keyboard (and so the codes) has z and y.
  char16_t german = static_cast<char16_t>(ApplyLayout(letter ? code - 'A' + 'a' : code, kLayoutUs));
  for (int j = 0; j < kPianoKeys; ++j)
    if (kNoteKeys[j] == german) return german;
  return 0;
}

int TypedCharInLayout(int typed, int place, bool noteField) {
  if (layoutIndex != kLayoutPositions) return ApplyLayout(typed, layoutIndex);
  if (!noteField) return typed;
  char16_t key = PianoKeyAtPosition(place);
  if (key != 0 && !inputDevice->IsKeyHeld(KeyShift)) return key;
  return IsMarkerChar(typed) || typed == '<' ? typed : 0;
}

void EnterMidiNote() {
  if (TextFieldActive()) {  // the piano keys type into the field meanwhile
    inputDevice->ClearMidiNotes();
    return;
  }
  int midiNote = inputDevice->NextMidiNote();
  PianoNote note{};
  if (midiNote < 0 || !PianoNoteOfMidi(midiNote, entryOctave, &note)) return;
  EnterNote(note.key, note.octave);
}
