// The sequencer: one call is one player tick. Every ticksPerRow ticks it
// applies one row of all four voices, then runs the voices' tick engine.
#pragma once

void PlayerTick();
