// The ways of listening: the song from the start (F1), from the current
// position's first line (F2), from the cursor's line (Shift + F2), the
// current position's pattern looping (Shift + F1), one line alone (Enter),
// and whether the view follows the playing line (Scroll Lock, Ctrl + F).
// Stopping returns to the mode one was in before playing and keeps one's
// place. Steps of c_SoundEngine::Update (ui/sound_engine.h); main thread only.
#pragma once

#include "runtime/text.h"

constexpr int kPlaySong = 0, kPlayLoopPattern = 1, kPlayFromCursor = 2;

extern int playMode;           // one of the above while Playing
extern int modeBeforePlaying;  // kEditing or kStandby
extern bool followPlayback;    // the view follows the playing line
// Where the player is, as of this update (also while the view stays).
extern int playingPosition;
extern int playingRow;

// Record while playing (Space while Playing): piano keys and MIDI notes write
// into the cursor's voice at the line that was heard when they came.
extern bool recording;

// Start values (not the remembered follow setting).
void ResetPlaybackKeys();

// The play switch: F1, F2, Shift + F1, Shift + F2 or a click on
// "play"/"stop". Returns true when Update ends here (playback started).
bool PlaySwitch();
// Playing -> the mode before playing, keeping one's place.
void StopPlaying();
// While Playing: what the player has reached, followed by the view when
// follow is on; the status text of the mode.
void FollowPlayer();
// Scroll Lock or Ctrl + F: follow on / off, remembered.
void ApplyFollowKeys();
// While Playing with follow off: the cursor keys, the mouse and the editing
// steps as in the mode before playing; the song goes on.
void EditWhilePlaying(void (*editorSteps)());
// Space while Playing: record on / off. Stopping after recording goes back
// to Editing.
void ToggleRecording();
// While recording: the note, volume and Delete steps act on the line heard
// now in the playing pattern (HeardRow), at the cursor's voice; a note
// written gets the current instrument, the entry octave and volume 8. The
// cursor itself stays where it is.
void RecordAtHeardLine(void (*noteSteps)());
// True inside RecordAtHeardLine's steps: the note preview leaves the note
// to the song's voice.
bool InRecordingStep();
// The row of the playing pattern heard now: the player's state taken back
// by the output's delay (NearestHeardRow).
int HeardRow();
// The row heard at a moment when row `playedRow` began `sinceRow` ticks
// before it (the output's delay already taken off; below 0: before that row
// began), rows lasting `ticksPerRow` ticks: the nearer of the two rows around
// the moment, kept inside the pattern's rows 0..lastRow; past the last row
// is row 0 again when the pattern loops.
int NearestHeardRow(int playedRow, double sinceRow, int ticksPerRow, int lastRow, bool looping);

// Enter (no text field active before this update's steps, help page
// closed): the cursor's line sounds alone and the cursor moves down.
void PlayCursorLine(bool typing);

// The status text while Playing: "Recording...", "Looping pattern NN",
// "Playing...".
String PlayingStatus();
// True when the pattern line k (cell index) is the one playing.
bool IsPlayingLine(int k);
