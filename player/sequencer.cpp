// Player::Start and Player::Tick: one row every ticksPerRow ticks, then the
// voices' tick engine.
#include "player/sequencer.h"

#include "player/player.h"

bool EndsPattern(int index, int row) {
  for (int v = 1; v <= kVoices; ++v) {
    if (NoteCodeAt(noteTrack[v], index) == kPatternEndNote) return true;
  }
  return row + 1 == kPatternRows;
}

void Player::Start(int position, int row) {
  StopAllVoices();
  tickCounter = 0;
  songPosition = position;
  currentRow = row;
  patternOffset = PatternOffsetAt(songPosition);
}

void Player::PlayRow() {
  const int index = patternOffset + currentRow;
  for (int v = 1; v <= kVoices; ++v) {
    const int code = NoteCodeAt(noteTrack[v], index);
    const int instrument = HexDigitAt(instrumentTrack[v], index);
    const int volume = HexDigitAt(volumeTrack[v], index);
    const int octave = DigitAt(octaveTrack[v], index);
    ApplyRow(v, code, instrument, volume, octave);
  }
  if (EndsPattern(index, currentRow)) {
    songPosition += 1;
    if (songPosition >= songLengthRows / kPatternRows) songPosition = 0;
    currentRow = 0;
  } else {
    currentRow += 1;
  }
}

void Player::Tick() {
  // Read afresh each tick, so that an order list changed meanwhile is heard
  // from the next row on.
  patternOffset = PatternOffsetAt(songPosition);
  if (tickCounter == ticksPerRow) {
    PlayRow();
    tickCounter = 1;
  } else {
    tickCounter += 1;
  }
  TickAllVoices();
  patternOffset = PatternOffsetAt(songPosition);
}

int RowsInOnePass() {
  int rows = 0;
  for (int position = 0; position < songLengthRows / kPatternRows; ++position) {
    const int offset = PatternOffsetAt(position);
    for (int row = 0; row < kPatternRows; ++row) {
      ++rows;
      if (EndsPattern(offset + row, row)) break;
    }
  }
  return rows;
}
