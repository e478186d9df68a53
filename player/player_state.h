// Everything the player reads and writes besides the song itself: the
// transport position, the four voices, the waveforms they play, the audio
// device they play on and the voice switches. A renderer keeps a state of
// its own and swaps it in around each stretch of ticks it runs, so the
// tracker's playback and editor state are exactly as before once the stretch
// ends. Main thread only.
#pragma once

#include "player/voice.h"

struct PlayerState {
  int tickCounter = 0;
  int currentRow = 0;
  int patternOffset = 0;
  int songPosition = 0;
  Voice voices[kVoices + 1];
  Waveforms waveforms;
  gxtkAudio* audioDevice = nullptr;
  float voiceEnable[kVoices + 1] = {1, 1, 1, 1, 1};
};

// Swaps `state` with the player's globals for its lifetime: inside, the
// globals are the state; on the way out the state takes what they became
// and the globals get back what they held.
class ScopedPlayerState {
 public:
  explicit ScopedPlayerState(PlayerState& state);
  ~ScopedPlayerState();
  ScopedPlayerState(const ScopedPlayerState&) = delete;
  ScopedPlayerState& operator=(const ScopedPlayerState&) = delete;

 private:
  PlayerState& state_;
};
