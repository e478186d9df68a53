#include "ui/playback_keys.h"

#include <atomic>

#include "player/live_playback.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "ui/controls.h"
#include "ui/editor_state.h"
#include "ui/regions.h"
#include "ui/remembered_settings.h"
#include "ui/screen.h"

int playMode = kPlaySong;
int modeBeforePlaying = kStandby;
bool followPlayback = true;
int playingPosition = 0;
int playingRow = 0;

namespace {

void Send(LiveCommand::Kind kind, int a = 0, int b = 0) {
  LiveCommand command;
  command.kind = kind;
  command.a = a;
  command.b = b;
  Live().Send(command);
}

void StartPlaying(int mode, int position, int row) {
  StopAllVoices();
  modeBeforePlaying = transportState == kEditing ? kEditing : kStandby;
  playMode = mode;
  playingPosition = position;
  playingRow = row;
  if (followPlayback) {
    songPosition = position;
    cursorRow = 1;
    currentRow = row;
  }
  transportState = kPlaying;
  PublishLiveSong();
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
}

bool PlaySwitch() {
  const bool f1 = KeyHit(KeyF1), f2 = KeyHit(KeyF2);
  if (!f1 && !f2 && !ClickInside(kPlayHomeButtons.First())) return false;
  if (transportState == kPlaying) {
    StopPlaying();
    return false;
  }
  const bool shift = inputDevice->IsKeyHeld(KeyShift);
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

String PlayingStatus() {
  if (playMode == kPlayLoopPattern) {
    const int p = playingPosition >= 0 && playingPosition < kOrderLength ? playingPosition : 0;
    return u"Looping pattern " + Hex2(orderList[p]);
  }
  return u"Playing...";
}

bool IsPlayingLine(int k) {
  return transportState == kPlaying && k == PatternOffsetAt(playingPosition) + playingRow;
}
