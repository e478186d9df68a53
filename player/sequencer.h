// The sequencer: one call is one player tick. Every ticksPerRow ticks it
// applies one row of all four voices, then runs the voices' tick engine.
#pragma once

void PlayerTick();

// Rows of one pass through the song as PlayerTick plays it from position 0:
// every position below the song length, each pattern up to its row 31 or
// its first row with a pattern end ("-") in any voice. 0 for length 0.
int RowsInOnePass();
