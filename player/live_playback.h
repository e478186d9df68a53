// The tracker's live playback: the Player whose ticks are heard, on the
// tracker's own audio device (audioDevice, the loopback device the output
// stream plays). The offline renderers own players of their own and never
// touch this one. Main thread.
#pragma once

#include "player/player.h"

// The live player, its device refreshed from audioDevice.
Player& LivePlayer();
// Start values: voices zero and on, position 0, the waveforms kept.
void ResetLivePlayer();
// Loads the seven waveforms onto the live device (those loaded before are
// freed first).
void LoadLiveWaveforms();
// Hands the song in memory to the live player when it changed since the
// last call: it plays the edit from its next tick.
void PublishLiveSong();
