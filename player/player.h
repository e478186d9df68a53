// One player: everything the sequencer and the four voices keep between
// ticks (the transport position, the tick counter, the voices' envelopes,
// the waveforms they play, the voice switches), the song it plays (a copy,
// player/played_song.h) and the audio device whose channels it sets.
// Tick() runs one tick of that song: every
// ticksPerRow ticks one row of all four voices, then the voices' tick
// engine, channels in the order 1, 5, 2, 6, 3, 7, 4, 8.
//
// The live playback, `kvtr render` and F4 each own a Player on a device of
// their own, so one never touches another. A Player is used by one thread at
// a time: the one that owns it.
#pragma once

#include "player/played_song.h"
#include "player/voice.h"

class gxtkAudio;

class Player {
 public:
  Player() = default;
  explicit Player(gxtkAudio* device) : audio(device) {}

  // Playback from `position`, row `row`: voices halted, the tick counter at
  // 0, so that the row sounds after ticksPerRow + 1 ticks as always.
  void Start(int position, int row);
  // One player tick.
  void Tick();

  // What a row does to voice v (1..4).
  void ApplyRow(int v, int code, int instrument, int volume, int octave);
  // The tick engine of one voice alone, and of all four stage by stage.
  void TickVoice(int v);
  void TickAllVoices();
  // Halts the eight channels.
  void StopAllVoices();
  // Start values of the four voices (all zero), switches on.
  void ResetVoices();

  int tickCounter = 0;
  int currentRow = 0;
  int playedRow = -1;     // the row the last PlayRow played; -1 before the first
  int patternOffset = 0;  // cell index of row 0 of the pattern at songPosition
  int songPosition = 0;
  Voice voices[kVoices + 1];  // 1..4
  // 1 on, 0 off: the volume a row sets is multiplied by it.
  float voiceEnable[kVoices + 1] = {1, 1, 1, 1, 1};
  // At the end of a pattern, play the same position again.
  bool loopPattern = false;
  Waveforms waveforms;
  gxtkAudio* audio = nullptr;
  // Never null while ticks run; the owner keeps it alive.
  const PlayedSong* song = nullptr;

 private:
  void PlayRow();
};
