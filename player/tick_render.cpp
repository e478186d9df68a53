/*
 * Advances the player once, then mixes the tick's frames piece by piece: 864 frames become three
 * pieces of 256 and one of 96.
 */
#include "player/tick_render.h"

#include <algorithm>

#include "audio/loopback_device.h"
#include "audio/tick_frames.h"
#include "player/player.h"

int RenderTick(Player& player, LoopbackDevice& device, int64_t tick, float* out) {
  player.Tick();
  const int frames = FramesOfTick(tick, device.rate());
  for (int at = 0; at < frames; at += kMixPieceFrames)
    device.Render(out + at, std::min(kMixPieceFrames, frames - at));
  return frames;
}
