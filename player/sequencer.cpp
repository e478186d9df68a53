// PlayerTick: one row every ticksPerRow ticks, then the voices' tick engine.
#include "player/sequencer.h"

#include "player/voice.h"

namespace {

// Whether the row at `index` of the columns is the last of its pattern.
bool EndsPattern(int index, int row) {
  for (int v = 1; v <= kVoices; ++v) {
    if (NoteCodeAt(noteTrack[v], index) == kPatternEndNote) return true;
  }
  return row + 1 == kPatternRows;
}

void PlayRow() {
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

}  // namespace

void PlayerTick() {
  if (tickCounter == ticksPerRow) {
    PlayRow();
    tickCounter = 1;
  } else {
    tickCounter += 1;
  }
  TickAllVoices();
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
