// The block selection of the pattern: a rectangle of lines and voices that
// the block keys (ui/block_keys.h) work on and the screen draws behind its
// cells.
//
// It is made with Shift and the cursor keys (Shift + Up / Down over lines,
// Shift + Left / Right over voices, the cursor moving with it), by dragging
// the mouse over cells, or by Ctrl + A (the whole pattern); moving the cursor
// without Shift, changing the song position or Escape (when the help page was
// not open) clears it. FollowCursor is an editor step of c_SoundEngine::Update
// (after the cursor keys and the mouse); main thread only.
#pragma once

#include "ui/block_operations.h"

// Lines 1..32 and voices 1..4, corners in any order.
struct SelectionRect {
  int anchorLine = 1, anchorVoice = 1, endLine = 1, endVoice = 1;
};

bool SelectionActive();
SelectionRect CurrentSelection();
void SelectRect(const SelectionRect& rect);
void ClearSelection();
void SelectWholePattern();
// True when line (1..32) of voice (1..4) lies in the selection.
bool CellSelected(int line, int voice);

// The selection as cells of the current pattern, or the cursor's cell
// without one.
CellBlock SelectedCells();

// The first editor step notes where the cursor is; the step after the
// cursor keys and the mouse extends, starts or clears the selection by how
// the cursor moved since (notes entered later in the step move it too, but
// that is no selecting).
void NoteCursorPlace();
void FollowCursor();
// No selection, no drag, no cursor seen yet (start-up).
void ResetSelection();
