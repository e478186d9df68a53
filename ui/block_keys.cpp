/*
 * Applies the tracker's editing shortcuts to the selected cells and the song. ApplyBlockKeys gives
 * way to an active text field, then runs the Control keys, the line keys and Delete in that order.
 * Apart from Ctrl+N, the keys that change the song work only in editing mode, while selecting and
 * copying work outside it too. StartNewSong resets song, cursor, selection, history and recovery
 * together.
 */
#include "ui/block_keys.h"

#include "runtime/runtime_error.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "ui/autosave.h"
#include "ui/block_selection.h"
#include "ui/controls.h"
#include "ui/edit_history.h"
#include "ui/editor_state.h"
#include "ui/save_question.h"
#include "ui/screen.h"
#include "ui/unsaved_changes.h"

namespace {

BlockClip clipboard;

constexpr char16_t kOutOfRange[] = u"Out of range";

bool ControlHeld() { return inputDevice->IsKeyHeld(KeyControl); }
// Pressed while Control was down (whatever Control does by the update).
bool ControlHit(int code) { return inputDevice->KeyHitWithControl(code); }
bool ShiftHeld() { return inputDevice->IsKeyHeld(KeyShift); }

void Transpose(int semitones) {
  if (!TransposeBlock(SelectedCells(), semitones)) statusText = kOutOfRange;
}

// The voices a line insert or delete works on: the selection's, else the cursor's.
void LineKeys(bool editing) {
  if (!editing || !ShiftHeld() || ControlHeld()) return;
  const bool insert = KeyHit(KeyInsert), remove = KeyHit(KeyBackspace);
  if (!insert && !remove) return;
  const CellBlock block = SelectedCells();
  // cursorRow counts from 1 but the row passed on counts from 0: the top line, 1, becomes 0.
  const int row = cursorRow - 1;
  if (insert) InsertLine(block.patternStart, row, block.firstVoice, block.lastVoice);
  if (remove) DeleteLine(block.patternStart, row, block.firstVoice, block.lastVoice);
}

void ControlKeys(bool editing) {
  const bool shift = ShiftHeld();
  // Comes before the help page check, so it works with that page open too. The question is asked
  // only once the key was hit, and a false result keeps the song.
  if (ControlHit('N') && SaveChangesFirst(u"starting a new song")) StartNewSong();
  if (helpPageOpen) return;  // the block keys work on what the pattern shows
  if (ControlHit('A')) SelectWholePattern();
  // X copies here, before ClearBlock below empties the same cells. Outside editing mode it copies
  // and clears nothing.
  if (ControlHit('C') || ControlHit('X')) clipboard = CopyBlock(SelectedCells());
  if (!editing) return;
  if (ControlHit('X')) ClearBlock(SelectedCells());
  if (ControlHit('V') && !clipboard.Empty()) {
    // Each voice has two cursor columns: 1 and 2 give voice 1, 3 and 4 give voice 2.
    const int voice = (cursorColumn + 1) / 2;
    PasteBlock(clipboard, patternOffset + currentRow, cursorRow - 1, voice, shift);
  }
  if (ControlHit(KeyUp)) Transpose(shift ? 12 : 1);
  if (ControlHit(KeyDown)) Transpose(shift ? -12 : -1);
  if (ControlHit('I') && SelectionActive()) InterpolateVolumes(SelectedCells());
  if (ControlHit('D')) {
    const int pattern = ClonePattern(songPosition);
    if (pattern < 0) {
      statusText = u"No free pattern";
    } else {
      statusText = u"Pattern " + Hex2(pattern);
      // Looked up again after the clone, because later pastes work from this stored offset.
      patternOffset = PatternOffsetAt(songPosition);
    }
  }
}

}  // namespace

void ApplyBlockKeys() {
  if (TextFieldActive()) return;
  const bool editing = transportState == kEditing;
  ControlKeys(editing);
  if (helpPageOpen) return;
  LineKeys(editing);
  if (editing && SelectionActive() && KeyHit(KeyDelete)) ClearBlock(SelectedCells());
}

const BlockClip& BlockClipboard() { return clipboard; }
void ClearBlockClipboard() { clipboard = BlockClip(); }

void StartNewSong() {
  BuildBlankSong();
  for (int& entry : orderList) entry = 0;
  for (int& parameter : instrumentTable) parameter = 0;
  for (String& description : instrumentDescriptions) description.clear();
  songLengthRows = kPatternRows;
  ticksPerRow = 4;
  songFileName.clear();
  songPosition = 0;
  patternOffset = 0;
  currentRow = 0;
  cursorRow = 1;
  cursorColumn = 1;
  ClearSelection();
  statusText = u"New Song...";
  SongMatchesFile();
  StartNewHistory();
  // Waits for an autosave still being written before it clears the marker, so a late write of the
  // old song cannot follow.
  ForgetRecovery();
}

void ApplyQuitKey() {
  if (TextFieldActive() || !ControlHit('Q')) return;
  if (QuitRequestedByWindow()) QuitApplication();
}
