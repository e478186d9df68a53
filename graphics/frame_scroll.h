// Whether a part of a changed frame repeats the last frame's pixels from a
// few lines lower: rows of text that scrolled up. The render device then
// moves those pixels inside its kept screen instead of drawing them again
// (gxtk_graphics.h), and redraws only what is left.
//
// The check is exact. Take the primitives of the current frame that may
// touch the area and those of the previous frame that may touch the area dy
// lower, in drawing order. They must pair one for one: either the same
// primitive moved down by exactly dy (same state, texels and colours, every
// y greater by dy), or the same clear, or flat untextured rectangles of one
// colour with the same left and right sides that span the full height of
// their region in both frames. The first pair must paint over all that was
// there before (a clear, or an opaque flat rectangle over the whole area).
// Every pixel of the area then meets the same operations, in the same order
// and on the same starting value, as the pixel dy lower did in the previous
// frame, since moving a primitive by whole pixels moves what it covers and
// samples by the same amount.
#pragma once

#include "graphics/frame_damage.h"

class gxtkFrameRecording;

// area and dy in screen pixels; both indexes must be built, and the frames
// must have the same frame start.
bool ScrollRepeatsPixels(const gxtkFrameRecording& previous, const gxtkFrameIndex& before,
                         const gxtkFrameRecording& current, const gxtkFrameIndex& after,
                         const gxtkRect& area, int dy);
