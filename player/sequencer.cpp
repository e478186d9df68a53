// Player::Start and Player::Tick: one row every ticksPerRow ticks, then the
// voices' tick engine.
#include "player/sequencer.h"

#include "player/player.h"

namespace {

// The pattern end of the song in memory, for RowsInOnePass.
bool EndsPatternInSong(int index, int row) {
  for (int v = 1; v <= kVoices; ++v) {
    if (NoteCodeAt(noteTrack[v], index) == kPatternEndNote) return true;
  }
  return row + 1 == kPatternRows;
}

}  // namespace

bool EndsPattern(const PlayedSong& song, int index, int row) {
  for (int v = 1; v <= kVoices; ++v) {
    if (NoteCodeAt(song.noteTrack[v], index) == kPatternEndNote) return true;
  }
  return row + 1 == kPatternRows;
}

void Player::Start(int position, int row) {
  StopAllVoices();
  tickCounter = 0;
  songPosition = position;
  currentRow = row;
  playedRow = -1;
  patternOffset = song ? song->PatternOffsetAt(songPosition) : 0;
}

void Player::PlayRow() {
  const int index = patternOffset + currentRow;
  for (int v = 1; v <= kVoices; ++v) {
    const int code = NoteCodeAt(song->noteTrack[v], index);
    const int instrument = HexDigitAt(song->instrumentTrack[v], index);
    const int volume = HexDigitAt(song->volumeTrack[v], index);
    const int octave = DigitAt(song->octaveTrack[v], index);
    ApplyRow(v, code, instrument, volume, octave);
  }
  playedRow = currentRow;
  if (EndsPattern(*song, index, currentRow)) {
    if (!loopPattern) songPosition += 1;
    if (songPosition >= song->songLengthRows / kPatternRows) songPosition = 0;
    currentRow = 0;
  } else {
    currentRow += 1;
  }
}

void Player::Tick() {
  // Read afresh each tick, so that an order list changed meanwhile is heard
  // from the next row on.
  patternOffset = song->PatternOffsetAt(songPosition);
  if (tickCounter == song->ticksPerRow) {
    PlayRow();
    tickCounter = 1;
  } else {
    tickCounter += 1;
  }
  TickAllVoices();
  patternOffset = song->PatternOffsetAt(songPosition);
}

int RowsInOnePass() {
  int rows = 0;
  for (int position = 0; position < songLengthRows / kPatternRows; ++position) {
    const int offset = PatternOffsetAt(position);
    for (int row = 0; row < kPatternRows; ++row) {
      ++rows;
      if (EndsPatternInSong(offset + row, row)) break;
    }
  }
  return rows;
}
