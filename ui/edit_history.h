// The edit history: undo and redo over every change to the song (cells, order
// list, instrument fields, descriptions, length and speed).
//
// It keeps one copy of the song as it stood after the last recorded step, and
// at the end of every update RecordSongChanges compares the song with it: what
// differs becomes one step, stored as the changed runs of each field (before
// and after), never as a copy of the song. So every editor action, whatever
// code made it, is one step without telling the history; typing into one
// description is merged into one step. What the panel's spinners clamp by
// themselves (an untouched instrument's WAV and ENV, a loaded length) is no
// change of the person's: it goes into the copy without a step.
//
// Undo and redo apply a step backwards or forwards to the song and the copy
// alike, and put the cursor (position, line, field; the instrument for panel
// changes) where the change was. A new step drops the steps that could be
// redone. At most kHistorySteps steps and kHistoryBytes bytes are kept; the
// oldest go first. StartNewHistory forgets everything (a loaded or new song).
//
// Main thread only: c_SoundEngine::Update records at its end and runs the
// undo and redo keys; loading starts a new history.
#pragma once

#include <cstddef>

constexpr int kHistorySteps = 10000;
constexpr std::size_t kHistoryBytes = 32u << 20;

// Forgets all steps and takes the song in memory as the state to compare with.
void StartNewHistory();
// Records what changed in the song since the last step as one new step.
void RecordSongChanges();
// Undo / redo one step; false (nothing changed) when there is none.
bool UndoSongChange();
bool RedoSongChange();
// The undo keys (Ctrl + Z, a click on "undo") and the redo keys (Ctrl + Y,
// Ctrl + Shift + Z), in every transport state.
void ApplyUndoRedoKeys();

int UndoStepCount();
int RedoStepCount();
// Bytes the steps take (their stored text and numbers and their bookkeeping).
std::size_t HistoryBytes();
