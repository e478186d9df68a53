// What a Player reads of the song: the sixteen columns, the order list, the
// instrument table, the length and the speed, copied from the song in
// memory. The live playback plays a copy the editor publishes after each
// change (player/live_playback.h), so the thread that plays never reads the
// song while the editor changes it; an offline render takes one copy at its
// start. Made and compared on the thread that owns the song; read-only once
// handed to a player.
#pragma once

#include "song/song.h"

struct PlayedSong {
  String noteTrack[kVoices + 1];
  String volumeTrack[kVoices + 1];
  String instrumentTrack[kVoices + 1];
  String octaveTrack[kVoices + 1];
  int orderList[kOrderLength] = {};
  int instrumentTable[kInstrumentTableLength] = {};
  int songLengthRows = 0;
  int ticksPerRow = 0;

  // Copies the song in memory.
  void Take();
  // True when the song in memory has the same fields.
  bool MatchesSong() const;
  // Cell index of row 0 of the pattern at `position`; 0 outside the list.
  int PatternOffsetAt(int position) const;
  // Field k of instrument i; 0 outside the table.
  int InstrumentField(int instrument, int k) const;
};
