// Facts about the song as the player walks it.
#pragma once

// Rows of one pass through the song as Player::Tick plays it from position
// 0: every position below the song length, each pattern up to its row 31 or
// its first row with a pattern end ("-") in any voice. 0 for length 0.
int RowsInOnePass();

struct PlayedSong;

// Whether the row at cell `index` (row `row` of its pattern) is the last of
// its pattern.
bool EndsPattern(const PlayedSong& song, int index, int row);
