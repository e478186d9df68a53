/*
 * Copies the song's globals into a PlayedSong, compares such a copy with them, and answers bounded
 * lookups in it. Take and MatchesSong must cover the same fields: one left out of the comparison
 * could change without a new copy being published.
 */
#include "player/played_song.h"

#include <algorithm>
#include <iterator>

void PlayedSong::Take() {
  for (int v = 1; v <= kVoices; ++v) {
    // The :: names the song's global; without it the member would be assigned to itself.
    noteTrack[v] = ::noteTrack[v];
    volumeTrack[v] = ::volumeTrack[v];
    instrumentTrack[v] = ::instrumentTrack[v];
    octaveTrack[v] = ::octaveTrack[v];
  }
  std::copy(std::begin(::orderList), std::end(::orderList), orderList);
  std::copy(std::begin(::instrumentTable), std::end(::instrumentTable), instrumentTable);
  songLengthRows = ::songLengthRows;
  ticksPerRow = ::ticksPerRow;
}

bool PlayedSong::MatchesSong() const {
  for (int v = 1; v <= kVoices; ++v) {
    if (noteTrack[v] != ::noteTrack[v] || volumeTrack[v] != ::volumeTrack[v] ||
        instrumentTrack[v] != ::instrumentTrack[v] || octaveTrack[v] != ::octaveTrack[v])
      return false;
  }
  return std::equal(std::begin(orderList), std::end(orderList), ::orderList) &&
         std::equal(std::begin(instrumentTable), std::end(instrumentTable), ::instrumentTable) &&
         songLengthRows == ::songLengthRows && ticksPerRow == ::ticksPerRow;
}

int PlayedSong::PatternOffsetAt(int position) const {
  return position >= 0 && position < kOrderLength ? orderList[position] * kPatternRows : 0;
}

// Fields lie instrument by instrument: with 8 per instrument, field 3 of instrument 2 is at index
// 19. The bounds test is on that combined index.
int PlayedSong::InstrumentField(int instrument, int k) const {
  const int index = instrument * kInstrumentFields + k;
  return index >= 0 && index < kInstrumentTableLength ? instrumentTable[index] : 0;
}
