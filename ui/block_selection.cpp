/*
 * Keeps one rectangular selection in step with the cursor, the Shift key and mouse drags. In each
 * update NoteCursorPlace has to run before the input moves the cursor and FollowCursor after it,
 * since the selection is derived from the difference between the two places. The rectangle keeps
 * its corners in the order they were made; readers sort them when they ask. Lines count from 1
 * here, whereas cell blocks count rows from 0.
 */
#include "ui/block_selection.h"

#include <algorithm>

#include "shell/input_device.h"
#include "song/song.h"
#include "ui/controls.h"
#include "ui/editor_state.h"
#include "ui/pattern_editor.h"

namespace {

bool active = false;
SelectionRect selection;

// Where the cursor was when the editor step began.
struct CursorPlace {
  int position = -1, line = 0, field = 0;
  bool operator==(const CursorPlace& o) const {
    return position == o.position && line == o.line && field == o.field;
  }
};
CursorPlace lastPlace;
bool dragging = false;
int dragLine = 1, dragVoice = 1;
bool helpWasOpen = false;

// Each voice has two fields: 1 and 2 belong to voice 1, 3 and 4 to voice 2.
int VoiceOfField(int field) { return (field + 1) / 2; }

CursorPlace CursorNow() { return {songPosition, cursorRow, cursorColumn}; }

void Drag() {
  if (!inputDevice->IsKeyHeld(KeyMouseLeft) || helpPageOpen) {
    dragging = false;
    return;
  }
  int line = 0, field = 0;
  if (!PointerPatternPlace(&line, &field) || field == 0) return;
  // Nothing is selected until the pointer reaches another cell, so a plain click leaves no
  // selection.
  if (line == cursorRow && VoiceOfField(field) == VoiceOfField(cursorColumn)) return;
  cursorRow = line;
  cursorColumn = field;
  SelectRect({dragLine, dragVoice, line, VoiceOfField(field)});
}

}  // namespace

bool SelectionActive() { return active; }
SelectionRect CurrentSelection() { return selection; }

void SelectRect(const SelectionRect& rect) {
  selection = rect;
  active = true;
}

void ClearSelection() { active = false; }

void SelectWholePattern() { SelectRect({1, 1, kPatternRows, kVoices}); }

bool CellSelected(int line, int voice) {
  if (!active) return false;
  const auto [firstLine, lastLine] = std::minmax(selection.anchorLine, selection.endLine);
  const auto [firstVoice, lastVoice] = std::minmax(selection.anchorVoice, selection.endVoice);
  return line >= firstLine && line <= lastLine && voice >= firstVoice && voice <= lastVoice;
}

CellBlock SelectedCells() {
  const int start = patternOffset + currentRow;
  if (!active) {
    const int voice = VoiceOfField(cursorColumn);
    return {start, cursorRow - 1, cursorRow - 1, voice, voice};
  }
  return Normalized({start, selection.anchorLine - 1, selection.endLine - 1, selection.anchorVoice,
                     selection.endVoice});
}

void FollowCursor() {
  const bool shift = inputDevice->IsKeyHeld(KeyShift);
  const CursorPlace now = CursorNow();
  if (Clicked() && !helpPageOpen && PointerInside(kPatternLines)) {
    // A press on a cell starts a drag there; the click itself moved the cursor.
    ClearSelection();
    dragging = true;
    dragLine = cursorRow;
    dragVoice = VoiceOfField(cursorColumn);
  } else if (dragging) {
    // While a drag lasts, the cursor comparison below is skipped; otherwise the drag's own cursor
    // moves without Shift would clear the selection.
    Drag();
  } else if (!(now == lastPlace) && lastPlace.position >= 0) {
    if (now.position != lastPlace.position || KeyHit(KeyTab) || !shift) {
      ClearSelection();
    } else {
      // A new selection is anchored where the cursor stood before the move; a later move shifts
      // only the end corner.
      if (!active)
        SelectRect(
            {lastPlace.line, VoiceOfField(lastPlace.field), cursorRow, VoiceOfField(cursorColumn)});
      selection.endLine = cursorRow;
      selection.endVoice = VoiceOfField(cursorColumn);
    }
  }
  // Tests the help state of the previous step, so an Escape that closes the help page does not
  // also clear the selection.
  if (KeyHit(KeyEscape) && !helpWasOpen && !TextFieldActive()) ClearSelection();
  helpWasOpen = helpPageOpen != 0;
}

void NoteCursorPlace() { lastPlace = CursorNow(); }

void ResetSelection() {
  active = false;
  dragging = false;
  helpWasOpen = false;
  lastPlace = CursorPlace();
}
