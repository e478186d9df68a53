// The tracker screen: c_SoundEngine::Render draws it whole from the song
// model, the transport and the editor state, on a grid of 11 x 12 pixel
// characters, at every frame that shows something else than the last frame
// drawn; a frame that shows the same is left to the render device to keep.
// Only the four level-meter heights carry over between frames. Main thread,
// inside the Render hook.
#pragma once

#include "runtime/text.h"

// Two upper-case hexadecimal digits of the low byte of n.
String Hex2(int n);
// The three-character text of the note cell k ("C-3", "---", "{|}", ...), or
// "" when the octave cell is not "0".."3".
String NoteName(const String& noteColumn, int k, const String& octaveColumn);

// One pattern line as drawn at (0, y): row label and the four voices' fields.
String PatternLine(int k);
// One order-column line as drawn at (297, y), "" for positions past the list.
String OrderLine(int p);

void RenderScreen();
