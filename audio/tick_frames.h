// How many frames each player tick lasts: 51 ticks a second, tick k ending
// at frame floor((k + 1) x rate / 51), so ticks are 864 or 865 frames long
// at 44 100 Hz and 51 of them are exactly one second. Shared by the live
// output and the offline renderer so that both cut the song alike.
#pragma once

#include <cstdint>

constexpr int kTicksPerSecond = 51;

// Frames before tick `tick` begins: floor(tick * rate / 51).
inline int64_t FramesBeforeTick(int64_t tick, int rate) { return tick * rate / kTicksPerSecond; }

// Frames of tick `tick`: 864 or 865 at 44 100 Hz.
inline int FramesOfTick(int64_t tick, int rate) {
  return static_cast<int>(FramesBeforeTick(tick + 1, rate) - FramesBeforeTick(tick, rate));
}
