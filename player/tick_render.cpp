#include "player/tick_render.h"

#include "audio/loopback_device.h"
#include "audio/tick_frames.h"
#include "player/player.h"

int RenderTick(Player& player, LoopbackDevice& device, int64_t tick, float* out) {
  player.Tick();
  const int frames = FramesOfTick(tick, device.rate());
  device.Render(out, frames);
  return frames;
}
