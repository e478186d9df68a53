// The song as one String T, the content of a "VTR1" song file before UTF-8
// encoding. Positions count 16-bit units; P is the number of stored patterns:
//   0 "VTR1", 4 length in positions, 5 ticks per row, 6 P,
//   7 the sixteen columns, 32P units each (notes 1..4, volumes, instruments,
//     octaves), 7 + 512P the 256 order entries, 263 + 512P instrument table
//     entries 0..248, 512 + 512P descriptions 1..31 of 21 units each.
// Pure: no files, no dialogs. Used by song_file.cpp and the loader's fuzzer.
#pragma once

#include "runtime/text.h"

constexpr int kStoredInstrumentEntries = 249;
constexpr int kDescriptionUnits = 21;

// P: 1 + the larger of the highest order entry and the highest pattern
// holding anything but fill characters in any column, within 1..256. Every
// pattern the user filled is stored, named by the order list or not.
int StoredPatternCount();

// T for the song in memory. Every column block is exactly 32P units (columns
// shorter than that are completed with their fill character), so the
// positions always match the header.
String BuildSongText();

// True when T begins with the magic "VTR1".
bool HasSongMagic(const String& text);
// True when T has the magic and every unit its header promises.
bool IsCompleteSongText(const String& text);

// Replaces the song's stored fields from T. Reads past the end of T give 0
// or shorter blocks; columns keep at most 8192 characters. A T without the
// magic (an empty file, a picture renamed to .dat) changes nothing and
// returns false.
bool LoadSongFromText(const String& text);

// What makes T unfit to load as a song file ("" when nothing): no "VTR1" at
// the start, a pattern count outside 1..256, a length beyond the 256 order
// positions, or fewer units than its header announces (a cut-off file).
// The tracker's own loader takes any text; opening a file by name from the
// command line checks first.
std::string SongTextProblem(const String& text);
