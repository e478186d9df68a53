/*
 * Holds a copy of the stored song globals and compares it with their current values. Take must run
 * first to give the comparisons something real to match. The full check joins the tables and
 * numbers with the columns, so a caller can also test a few columns alone.
 */
#include "song/song_snapshot.h"

#include <algorithm>

void SongSnapshot::Take() {
  for (int c = 0; c < kColumns; ++c) columns_[c] = ColumnString(c);
  std::copy(orderList, orderList + kOrderLength, order_);
  std::copy(instrumentTable, instrumentTable + kInstrumentTableLength, instruments_);
  std::copy(instrumentDescriptions, instrumentDescriptions + kDescriptionCount, descriptions_);
  lengthRows_ = songLengthRows;
  ticksPerRow_ = ticksPerRow;
}

bool SongSnapshot::MatchesSong() const {
  return MatchesAllButColumns() && MatchesColumns(0, kColumns);
}

bool SongSnapshot::MatchesAllButColumns() const {
  if (lengthRows_ != songLengthRows || ticksPerRow_ != ticksPerRow) return false;
  if (!std::equal(order_, order_ + kOrderLength, orderList)) return false;
  if (!std::equal(instruments_, instruments_ + kInstrumentTableLength, instrumentTable))
    return false;
  return std::equal(descriptions_, descriptions_ + kDescriptionCount, instrumentDescriptions,
                    SameText);
}

// The end is capped at kColumns, so first 14 with count 5 checks columns 14 and 15 only. A count
// of 0 matches.
bool SongSnapshot::MatchesColumns(int first, int count) const {
  for (int c = first; c < first + count && c < kColumns; ++c)
    if (!SameText(columns_[c], ColumnString(c))) return false;
  return true;
}

void SongSnapshot::TakeInstrument(int instrument) {
  // Instrument 2 owns entries 16 to 23.
  for (int k = instrument * 8; k < instrument * 8 + 8 && k < kInstrumentTableLength; ++k)
    if (k >= 0) instruments_[k] = instrumentTable[k];
}
