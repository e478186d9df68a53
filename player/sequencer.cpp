// PlayerTick: one row every ticksPerRow ticks, then the voices' tick engine.
#include "player/sequencer.h"

#include "player/voice.h"

namespace {

void PlayRow() {
  const int index = patternOffset + currentRow;
  bool patternEnd = false;
  for (int v = 1; v <= kVoices; ++v) {
    const int code = NoteCodeAt(noteTrack[v], index);
    const int instrument = HexDigitAt(instrumentTrack[v], index);
    const int volume = HexDigitAt(volumeTrack[v], index);
    const int octave = DigitAt(octaveTrack[v], index);
    ApplyRow(v, code, instrument, volume, octave);
    if (code == kPatternEndNote) patternEnd = true;
  }
  if (patternEnd || currentRow + 1 == kPatternRows) {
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
