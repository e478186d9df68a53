// The tracker screen: c_SoundEngine::Render draws it from the song model,
// the transport and the editor state, on a grid of 11 x 12 pixel
// characters. It takes what the frame shows into one picture of the screen
// (the lines' cells, texts, values, cursor, help page and meter heights);
// while the render device keeps the last frame presented, only the areas
// where the picture differs from that frame's are drawn again, each under
// a scissor box, and a pattern that scrolled moves its lines in one copy.
// Otherwise the screen is drawn whole. Render changes no state; the level
// meters rise and fall in c_SoundEngine::Update. Main thread.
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

// Once per update: a meter jumps to eight times the volume of a note on the
// current row while the song plays, then falls by two to its floor of 2.
void UpdateLevelMeters();

void RenderScreen();

// How the frames so far were drawn, for tests and benchmarks: whole, in
// parts, not at all (nothing changed), and those that moved scrolled lines.
struct ScreenRedraws {
  long whole = 0, inParts = 0, kept = 0, scrolled = 0;
};
const ScreenRedraws& ScreenRedrawCounts();
