/*
 * Starts and stops playback from the function keys, keeps the editor's view in step with the
 * player, and lets notes be edited or recorded while the song runs. Commands go to the player
 * through Live(), and its position and row come back as atomics that FollowPlayer copies into
 * playingPosition and playingRow. The song is published before a command that depends on its
 * current contents. modeBeforePlaying carries the editor's mode across playback: StartPlaying
 * saves it, EditWhilePlaying lends it to the editor steps, and StopPlaying returns to it.
 */
#include "ui/playback_keys.h"

#include <atomic>
#include <cmath>

#include "player/live_playback.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "ui/controls.h"
#include "ui/editor_state.h"
#include "ui/pattern_editor.h"
#include "ui/regions.h"
#include "ui/remembered_settings.h"
#include "ui/screen.h"

int playMode = kPlaySong;
int modeBeforePlaying = kStandby;
bool followPlayback = true;
int playingPosition = 0;
int playingRow = 0;
bool recording = false;

namespace {

// True only while RecordAtHeardLine runs its note steps.
bool inRecordingStep = false;

void Send(LiveCommand::Kind kind, int a = 0, int b = 0) {
  LiveCommand command;
  command.kind = kind;
  command.a = a;
  command.b = b;
  Live().Send(command);
}

void StartPlaying(int mode, int position, int row) {
  StopAllVoices();
  // Must be read before transportState becomes kPlaying below; any mode other than editing comes
  // back as standby.
  modeBeforePlaying = transportState == kEditing ? kEditing : kStandby;
  playMode = mode;
  recording = false;  // also after a stop that went round StopPlaying (an export)
  playingPosition = position;
  playingRow = row;
  if (followPlayback) {
    songPosition = position;
    cursorRow = 1;
    currentRow = row;
  }
  transportState = kPlaying;
  PublishLiveSong();
  // The loop flag is sent both ways, so a loop from an earlier start can't carry over, and it goes
  // ahead of the play command.
  Send(LiveCommand::kLoopPattern, mode == kPlayLoopPattern ? 1 : 0);
  Send(LiveCommand::kPlay, position, row);
}

}  // namespace

void ResetPlaybackKeys() {
  playMode = kPlaySong;
  modeBeforePlaying = kStandby;
  followPlayback = true;
  playingPosition = 0;
  playingRow = 0;
  recording = false;
}

// True only when this call started playback; stopping returns false as well.
bool PlaySwitch() {
  const bool f1 = KeyHit(KeyF1), f2 = KeyHit(KeyF2);
  if (!f1 && !f2 && !ClickInside(kPlayHomeButtons.First())) return false;
  if (transportState == kPlaying) {
    StopPlaying();
    return false;
  }
  // A quick Shift+F1 may go down and up within one update: held or hit.
  const bool shift = inputDevice->IsKeyHeld(KeyShift) || KeyHit(KeyShift);
  if (shift && (f1 || f2)) {
    // Both need the pattern in view.
    if (helpPageOpen || TextFieldActive()) return false;
    if (f1) {
      StartPlaying(kPlayLoopPattern, songPosition, 0);
    } else {
      StartPlaying(kPlayFromCursor, songPosition, (currentRow + cursorRow - 1) % kPatternRows);
    }
    return true;
  }
  StartPlaying(kPlaySong, f1 ? 0 : songPosition, 0);
  return true;
}

void StopPlaying() {
  recording = false;
  StopAllVoices();
  Send(LiveCommand::kLoopPattern, 0);
  transportState = modeBeforePlaying;
  if (followPlayback) {
    // The cursor stays on the line where playback stopped.
    cursorRow = currentRow % kPatternRows + 1;
    songPosition = playingPosition;
  }
  currentRow = 0;
  patternOffset = PatternOffsetAt(songPosition);
  statusText = transportState == kEditing ? u"Editing..." : u"Standby...";
}

void FollowPlayer() {
  statusText = PlayingStatus();
  const LiveState& live = Live().state();
  playingPosition = live.position.load(std::memory_order_relaxed);
  playingRow = live.row.load(std::memory_order_relaxed);
  if (followPlayback) {
    songPosition = playingPosition;
    currentRow = playingRow;
    cursorRow = 1;  // the view's top line is the one playing
  }
}

void ApplyFollowKeys() {
  if (!KeyHit(KeyScrollLock) && !ControlKeyHit('F')) return;
  followPlayback = !followPlayback;
  if (transportState == kPlaying) {
    if (followPlayback) {
      cursorRow = 1;  // the view takes up the playing line again
    } else {
      // The view stays on the pattern playing, the cursor on its line.
      cursorRow = currentRow % kPatternRows + 1;
      currentRow = 0;
    }
  }
  RememberFollow(followPlayback);
}

// The steps see the mode from before playback, so those that test for kEditing can write. Whatever
// they leave in transportState is overwritten with kPlaying.
void EditWhilePlaying(void (*editorSteps)()) {
  transportState = modeBeforePlaying;
  KeepSongPlaying(true);
  editorSteps();
  KeepSongPlaying(false);
  transportState = kPlaying;
}

void PlayCursorLine(bool typing) {
  if (typing || helpPageOpen || !KeyHit(KeyEnter)) return;
  if (songLengthRows < kPatternRows) return;  // no pattern
  LiveCommand line;
  line.kind = LiveCommand::kPlayLine;
  line.a = songPosition;
  line.b = (currentRow + cursorRow - 1) % kPatternRows;
  PublishLiveSong();  // the line as written up to now
  Live().Send(line);
  cursorRow += 1;
  if (cursorRow > kPatternRows) cursorRow = 1;
}

void ToggleRecording() {
  recording = !recording;
  // Lets EditWhilePlaying write the notes, and makes a later stop end in editing, even if playback
  // began in standby.
  if (recording) modeBeforePlaying = kEditing;
  statusText = PlayingStatus();
}

// Rounds to the nearest row. With 6 ticks per row, 4 ticks after row 10 gives floor(0.67 + 0.5) =
// 1, so row 11; 4 ticks before it gives floor(-0.17) = -1, so row 9. A plain cast would turn that
// -1 into 0. Past the last row, a loop goes to row 0 and other modes stay on the last.
int NearestHeardRow(int playedRow, double sinceRow, int ticksPerRow, int lastRow, bool looping) {
  const double rows = sinceRow / (ticksPerRow > 0 ? ticksPerRow : 1);
  int row = playedRow + static_cast<int>(std::floor(rows + 0.5));
  if (row > lastRow) row = looping ? 0 : lastRow;
  if (row < 0) row = 0;
  return row;
}

bool InRecordingStep() { return inRecordingStep; }

int HeardRow() {
  const LiveState& live = Live().state();
  const int played = live.playedRow.load(std::memory_order_relaxed);
  if (played < 0) return playingRow;  // the first row is still to come
  const int offset = PatternOffsetAt(playingPosition);
  int lastRow = kPatternRows - 1;
  // The second condition ends the search at the first row with an end note in any voice.
  for (int row = 0; row < kPatternRows && lastRow == kPatternRows - 1; ++row) {
    for (int v = 1; v <= kVoices; ++v)
      if (NoteCodeAt(noteTrack[v], offset + row) == kPatternEndNote) lastRow = row;
  }
  const int tick = live.tick.load(std::memory_order_relaxed);
  // The output delay is taken off because sound is heard later than it is computed, so the result
  // may be negative.
  return NearestHeardRow(played, tick - 1 - OutputDelayTicks(), ticksPerRow, lastRow,
                         playMode == kPlayLoopPattern);
}

void RecordAtHeardLine(void (*noteSteps)()) {
  const int v = (cursorColumn + 1) / 2;
  const int keptRow = cursorRow, keptTop = currentRow, keptOffset = patternOffset;
  patternOffset = PatternOffsetAt(playingPosition);
  currentRow = 0;
  cursorRow = HeardRow() + 1;
  // Fixed before the steps run, since entering a note moves cursorRow on.
  const int k = CursorCellIndex();
  const char16_t before = CharAt(noteTrack[v], k).empty() ? u'.' : CharAt(noteTrack[v], k)[0];
  inRecordingStep = true;
  noteSteps();
  inRecordingStep = false;
  const char16_t after = CharAt(noteTrack[v], k).empty() ? u'.' : CharAt(noteTrack[v], k)[0];
  if (cursorColumn % 2 == 1 && after != before && after != u'.' && !IsMarkerChar(after)) {
    // Replaces any volume already there, whereas EnterNote fills in only a "0"; the note sent
    // below uses the same 8.
    SetCell(volumeTrack[v], k, u'8');
    // Heard at once on the song's voice, as its row will play it.
    LiveCommand note;
    note.kind = LiveCommand::kVoiceNote;
    note.a = v;
    note.b = NoteCodeAt(noteTrack[v], k);
    note.c = HexDigitAt(instrumentTrack[v], k);
    note.d = DigitAt(octaveTrack[v], k);
    note.e = 8;
    PublishLiveSong();  // the instrument as it is now
    Live().Send(note);
  }
  // The cursor and view were only borrowed to aim the steps at the heard row.
  cursorRow = keptRow;
  currentRow = keptTop;
  patternOffset = keptOffset;
}

String PlayingStatus() {
  if (recording) return u"Recording...";
  if (playMode == kPlayLoopPattern) {
    const int p = playingPosition >= 0 && playingPosition < kOrderLength ? playingPosition : 0;
    return u"Looping pattern " + Hex2(orderList[p]);
  }
  return u"Playing...";
}

bool IsPlayingLine(int k) {
  return transportState == kPlaying && k == PatternOffsetAt(playingPosition) + playingRow;
}
