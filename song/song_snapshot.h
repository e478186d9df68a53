// A copy of every field of the song that its file stores (columns, order
// list, instrument table, descriptions, length, speed; not the file name),
// to tell later whether the song in memory still matches it. Main thread.
#pragma once

#include "song/song.h"

class SongSnapshot {
 public:
  // Copies the song in memory.
  void Take();
  // True when the song in memory has the same fields as the copy.
  bool MatchesSong() const;
  // The same for every field but the pattern columns, and for columns
  // [first, first + count) alone.
  bool MatchesAllButColumns() const;
  bool MatchesColumns(int first, int count) const;
  // Copies the eight fields of one instrument from the song.
  void TakeInstrument(int instrument);

 private:
  String columns_[kColumns];
  int order_[kOrderLength] = {};
  int instruments_[kInstrumentTableLength] = {};
  String descriptions_[kDescriptionCount];
  int lengthRows_ = 0;
  int ticksPerRow_ = 0;
};
