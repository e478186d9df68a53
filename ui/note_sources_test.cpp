// Pure rules of the notes that do not come as typed characters: which piano
// key and octave digit a MIDI note becomes, and which piano key a key
// position is in the position layout.
#include "ui/note_sources.h"

#include <gtest/gtest.h>

#include <cmath>

#include "song/song.h"
#include "ui/screen.h"

namespace {

TEST(MidiNotes, MapByPitchToTheNoteTheScreenNamesAlike) {
  const struct {
    int midi, preferredOctave;
    char key;  // 0: ignored
    int octave;
    const char* shown;
  } cases[] =
      {
          {60, 2, 'i', 2, "C-4"},  // middle C in the entry octave's upper row
          {60, 3, 'q', 3, "C-4"},
          {60, 0, 'i', 2, "C-4"},  // not among octave 0's keys: the nearest octave that has it
          {69, 3, 'z', 3, "A-4"},  // A-4 = 440 Hz
          {69, 2, 'z', 3, "A-4"},
          {36, 2, 'y', 2, "C-2"},  // the lowest note of the entry octave
          {64, 2, 'p', 2, "E-4"},  // its highest
          {65, 2, 'r', 3, "F-4"},
          {35, 2, 'm', 1, "B-1"},
          {12, 2, 'y', 0, "C-0"},  // the lowest note there is
          {76, 0, 'p', 3, "E-5"},  // the highest
          {11, 2, 0, 0, ""},
          {77, 3, 0, 0, ""},
          {0, 2, 0, 0, ""},
          {127, 2, 0, 0, ""},
      };
  for (const auto& c : cases) {
    PianoNote note{};
    bool mapped = PianoNoteOfMidi(c.midi, c.preferredOctave, &note);
    ASSERT_EQ(mapped, c.key != 0) << c.midi;
    if (!mapped) continue;
    EXPECT_EQ(note.key, c.key) << c.midi << " from octave " << c.preferredOctave;
    EXPECT_EQ(note.octave, c.octave) << c.midi << " from octave " << c.preferredOctave;
    String noteCell(1, note.key), octaveCell(1, static_cast<char16_t>('0' + note.octave));
    EXPECT_EQ(Narrow(NoteName(noteCell, 0, octaveCell)), c.shown) << c.midi;
    // The pitch the player gives the cell (rate 1.0 is C-2) is the MIDI pitch.
    double semitones = NoteCodeOfKey(note.key) - 24 + 12 * note.octave;
    EXPECT_EQ(semitones, c.midi - 36) << c.midi;
  }
}

TEST(PositionLayout, KeyPositionsOfTheGermanPianoRows) {
  // Key codes name positions as on a US keyboard.
  const struct {
    int code;
    char key;  // 0: no piano key there
  } cases[] = {
      {'Z', 'y'}, {'S', 's'}, {'M', 'm'}, {'Q', 'q'}, {'2', '2'}, {'Y', 'z'},
      {'P', 'p'}, {'0', '0'}, {'A', 0},   {'F', 0},   {'1', 0},   {'4', 0},
      {'8', 0},   {'K', 0},   {'L', 0},   {190, 0},   {32, 0},    {'y', 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PianoKeyAtPosition(c.code), c.key) << c.code;
}

}  // namespace
