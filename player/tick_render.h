// The one way a song is turned into sound, tick by tick: a player tick sets
// the channels, then exactly that tick's frames (864 or 865 at 44 100 Hz,
// audio/tick_frames.h) are mixed from the player's loopback device. The
// offline renderer (`kvtr render`, F4) and the live playback both cut the
// song with it, so the two agree sample for sample from the same start.
// Called on the thread that owns the player and the device.
#pragma once

#include <cstdint>

class LoopbackDevice;
class Player;

// A tick is mixed in pieces of at most this many frames from its start (the
// last piece shorter): OpenAL Soft ramps a changed gain over one mixing
// call, so live playback, which must take commands within a piece, and the
// offline renderer cut every tick at the same places to sound the same.
constexpr int kMixPieceFrames = 256;

// Frames of tick `tick` at the device's rate; `out` holds at least that many.
int RenderTick(Player& player, LoopbackDevice& device, int64_t tick, float* out);
