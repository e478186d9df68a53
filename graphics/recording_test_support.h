// Helpers for the tests that build frame recordings by hand.
#pragma once

#include <cstdint>

#include "graphics/frame_recording.h"

// Starts r as a frame of the tracker's 640 x 475 window at 1x.
inline void BeginTestRecording(gxtkFrameRecording& r) {
  gxtkFrameStart start;
  start.width = start.framebufferWidth = 640;
  start.height = start.framebufferHeight = 475;
  r.Begin(start);
}

// An untextured quad of one colour (bytes R, G, B, A from the low end).
inline void AddTestQuad(gxtkFrameRecording& r, float x, float y, float w, float h,
                        uint32_t colour) {
  gxtkVertex v[4] = {{x, y, 0, 0, colour},
                     {x + w, y, 0, 0, colour},
                     {x + w, y + h, 0, 0, colour},
                     {x, y + h, 0, 0, colour}};
  r.AddBatch(gxtkGraphics::kQuads, nullptr, 0, v, 4);
}
