#include "ui/pattern_editor.h"

#include <algorithm>

#include "player/voice.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "ui/block_selection.h"
#include "ui/controls.h"
#include "ui/editor_state.h"
#include "ui/note_sources.h"
#include "ui/preview_voice.h"

namespace {

constexpr int kDeleteChar = 127;  // what the platform types for Delete
constexpr int kRepeatDelay = 13;  // updates an arrow is held before it repeats
constexpr int kLastOrderPosition = kOrderLength - 1;

// Text columns of a pattern line (Hex2 row, ": ", then per voice a
// three-character note, the volume digit, the instrument digit and a space).
constexpr int kFirstVoiceColumn = 4;
constexpr int kVoiceColumns = 6;
constexpr int kNoteColumns = 3;

void WrapCursorRow() {
  if (cursorRow >= 33) cursorRow = 1;
  if (cursorRow < 1) cursorRow = 32;
}

}  // namespace

void InsertOrderEntry(int p) {
  if (p < 0 || p > kLastOrderPosition) return;
  for (int k = kLastOrderPosition; k > p; --k) orderList[k] = orderList[k - 1];
  orderList[p] = 0;
}

void DeleteOrderEntry(int p) {
  if (p < 0 || p > kLastOrderPosition) return;
  // Entry 255 keeps its value.
  for (int k = p; k < kLastOrderPosition; ++k) orderList[k] = orderList[k + 1];
}

void EditOrderList() {
  // With Shift the keys insert and delete lines (ui/block_keys.h).
  if (TextFieldActive() || inputDevice->IsKeyHeld(KeyShift)) return;
  // The song grows and shrinks with its positions, so its last one stays in it.
  if (KeyHit(KeyInsert)) {
    InsertOrderEntry(songPosition);
    songLengthRows = std::min(songLengthRows + kPatternRows, kMaxSongPositions * kPatternRows);
  }
  if (KeyHit(KeyBackspace)) {
    DeleteOrderEntry(songPosition);
    songLengthRows = std::max(songLengthRows - kPatternRows, kPatternRows);
  }
}

void MoveCursor() {
  bool tab = KeyHit(KeyTab), right = KeyHit(KeyRight), left = KeyHit(KeyLeft);
  // Shift goes back a voice with Tab and selects whole voices with the arrows.
  const bool shift = inputDevice->IsKeyHeld(KeyShift);
  // With Control, Up and Down transpose (ui/block_keys.h).
  const bool control = inputDevice->IsKeyHeld(KeyControl);
  if (tab) {
    cursorColumn += shift ? -2 : 2;
    StopAllVoices();
  }
  if (right) {
    cursorColumn += shift ? 2 : 1;
    StopAllVoices();
  }
  if (left) {
    cursorColumn -= shift ? 2 : 1;
    StopAllVoices();
  }
  // Moves by a voice keep the field's kind when they go round.
  if (shift) cursorColumn = ((cursorColumn - 1) % 8 + 8) % 8 + 1;
  if (cursorColumn < 1) cursorColumn = 8;
  if (cursorColumn > 8) cursorColumn = 1;

  if (KeyHit(KeyPageUp) && songPosition > 0) {
    songPosition -= 1;
    patternOffset = PatternOffsetAt(songPosition);
  }
  // Page Down stops at the last order position: there is no entry beyond it.
  if (KeyHit(KeyPageDown) && songPosition < kLastOrderPosition) {
    songPosition += 1;
    patternOffset = PatternOffsetAt(songPosition);
  }

  if (inputDevice->IsKeyHeld(KeyUp) && !control) {
    repeatUpCount += 1;
    if (repeatUpCount >= kRepeatDelay) cursorRow -= 1;
  } else {
    repeatUpCount = 0;
  }
  if (inputDevice->IsKeyHeld(KeyDown) && !control) {
    repeatDownCount += 1;
    if (repeatDownCount >= kRepeatDelay) cursorRow += 1;
  } else {
    repeatDownCount = 0;
  }
  if (KeyHit(KeyUp) && !inputDevice->KeyHitWithControl(KeyUp)) cursorRow -= 1;
  if (KeyHit(KeyDown) && !inputDevice->KeyHitWithControl(KeyDown)) cursorRow += 1;
  WrapCursorRow();
}

bool PointerPatternPlace(int* line, int* field) {
  if (!PointerInside(kPatternLines)) return false;
  *line = static_cast<int>(inputDevice->PointerPosY()) / kLineHeight;
  int column = static_cast<int>(inputDevice->PointerPosX()) / kCellWidth - kFirstVoiceColumn;
  *field = 0;
  if (column >= 0) {
    // The instrument digit and the gap after it take the volume field:
    // the instrument is written with the note, never typed.
    int v = std::min(column / kVoiceColumns + 1, kVoices);
    *field = column % kVoiceColumns < kNoteColumns ? 2 * v - 1 : 2 * v;
  }
  return true;
}

void MoveCursorByMouse() {
  if (helpPageOpen || !PointerInside(kPatternLines)) {
    wheelRemainder = 0;
    return;
  }
  int line = 0, field = 0;
  if (Clicked() && PointerPatternPlace(&line, &field)) {
    cursorRow = line;
    if (field != 0 && field != cursorColumn) {
      cursorColumn = field;
      StopAllVoices();  // as the field keys do
    }
  }
  // Smooth wheels report fractions of a notch: whole lines only, the rest
  // waits for the next turn.
  wheelRemainder += inputDevice->WheelSinceUpdate();
  int lines = static_cast<int>(wheelRemainder);
  wheelRemainder -= static_cast<float>(lines);
  // A fast turn may pass the last line: it goes round, line for line.
  cursorRow = ((cursorRow - 1 - lines) % kPatternRows + kPatternRows) % kPatternRows + 1;
}

int ApplyLayout(int c, int layout) {
  if (layout != 1) return c;
  if (c == 'Y' || c == 'y') return 'z';
  if (c == 'Z' || c == 'z') return 'y';
  return c;
}

char16_t TypedKeyOfNote(char16_t noteKey) {
  if (ApplyLayout(noteKey, layoutIndex) == noteKey) return noteKey;
  // Lower-case letters first: they are what the piano rows show.
  for (int c = 'a'; c <= 'z'; ++c)
    if (ApplyLayout(c, layoutIndex) == noteKey) return static_cast<char16_t>(c);
  for (int c = '!'; c <= '~'; ++c)
    if (ApplyLayout(c, layoutIndex) == noteKey) return static_cast<char16_t>(c);
  return noteKey;
}

int NextEditorChar() {
  // A text field takes the characters while it is active.
  if (TextFieldActive()) return 0;
  const bool noteField = cursorColumn % 2 == 1;
  for (;;) {
    int typed = inputDevice->NextTypedChar();
    if (typed == 0) return 0;
    if (typed == kDeleteChar && SelectionActive()) continue;  // it empties the selection
    // Delete empties the field under the cursor: "." for a note, "0" for a volume.
    int c = typed == kDeleteChar
                ? (noteField ? '.' : '0')
                : TypedCharInLayout(typed, inputDevice->LastTypedCharPlace(), noteField);
    // Characters the field cannot use (those of the cursor keys, say) do not
    // hold up the ones typed after them.
    if (noteField ? IsNoteChar(c) : IsVolumeChar(c)) return c;
  }
}

int CursorCellIndex() { return patternOffset + currentRow + cursorRow - 1; }

bool IsVolumeChar(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

void EnterVolumeDigit(int c) {
  if (transportState != kEditing || TextFieldActive() || cursorColumn % 2 != 0) return;
  if (!IsVolumeChar(c)) return;
  SetCell(volumeTrack[cursorColumn / 2], CursorCellIndex(), static_cast<char16_t>(c));
  cursorRow += 1;
}

void CopyAndPasteTrack() {
  int v = (cursorColumn + 1) / 2;
  int start = patternOffset + currentRow;
  if (KeyHit(KeyF9) || ClickInside(kCopyTrackButtons.First()) ||
      ClickInside(kCopyTrackButtons.Second())) {
    auto cells = [start](const String& track) {
      return start < static_cast<int>(track.size()) ? track.substr(start, kPatternRows) : String();
    };
    clipNotes = cells(noteTrack[v]);
    clipVolumes = cells(volumeTrack[v]);
    clipInstruments = cells(instrumentTrack[v]);
    clipOctaves = cells(octaveTrack[v]);
  }
  if (KeyHit(KeyF10) || ClickInside(kPasteTrackButtons.First()) ||
      ClickInside(kPasteTrackButtons.Second())) {
    auto paste = [start](String& track, const String& clip) {
      // Cells the clipboard has no character for stay as they are.
      for (int i = 0; i < kPatternRows && i < static_cast<int>(clip.size()); ++i)
        SetCell(track, start + i, clip[i]);
    };
    paste(noteTrack[v], clipNotes);
    paste(volumeTrack[v], clipVolumes);
    paste(instrumentTrack[v], clipInstruments);
    paste(octaveTrack[v], clipOctaves);
  }
}

bool IsMarkerChar(int c) { return c == '.' || c == '+' || c == '#' || c == '-'; }

bool IsNoteChar(int c) {
  return c == '#' || c == '+' || (c >= 45 && c <= 60) || (c >= 97 && c <= 127);
}

char16_t InstrumentDigit(int n) {
  if (n >= 0 && n <= 9) return static_cast<char16_t>('0' + n);
  if (n >= 10 && n <= 15) return static_cast<char16_t>('A' + n - 10);
  return u'0';
}

void EnterNote(int c, int octave) {
  if (cursorColumn % 2 != 1 || !IsNoteChar(c)) return;
  int v = (cursorColumn + 1) / 2;
  char16_t key = static_cast<char16_t>(c);
  if (!IsMarkerChar(c)) lastNoteKey = String(1, key);
  if (transportState == kEditing) {
    int k = CursorCellIndex();
    SetCell(noteTrack[v], k, key);
    SetCell(instrumentTrack[v], k, InstrumentDigit(currentInstrument));
    SetCell(octaveTrack[v], k, static_cast<char16_t>('0' + octave));
    if (IsMarkerChar(c)) {
      SetCell(instrumentTrack[v], k, u'0');
      SetCell(octaveTrack[v], k, u'0');
    } else {
      if (CharAt(volumeTrack[v], k) == u"0") SetCell(volumeTrack[v], k, u'8');
      RestartPreviewEnvelope();
    }
    cursorRow += 1;
  }
  PreviewNote(key, v, octave);
}
