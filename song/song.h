// The one song in memory and the transport fields kept beside it.
//
// Pattern data is text: each of the sixteen columns (note, volume,
// instrument and octave for voices 1..4) is a String of 8192 characters, one
// per cell; the cell of pattern p, row r has index p * 32 + r. The player
// decodes cells on every row it plays and the song file stores the same
// characters. Arrays indexed by voice use indices 1..4; index 0 is unused.
// Main thread only.
#pragma once

#include "runtime/text.h"

constexpr int kVoices = 4;
constexpr int kPatternRows = 32;
constexpr int kPatterns = 256;
constexpr int kColumnLength = kPatterns * kPatternRows;  // 8192
constexpr int kOrderLength = 256;
constexpr int kInstrumentTableLength = 255;
constexpr int kDescriptionCount = 32;
constexpr int kColumns = 4 * kVoices;  // 16 column strings

// Transport states.
constexpr int kEditing = 0;
constexpr int kPlaying = 1;
constexpr int kStandby = 2;

extern String noteTrack[kVoices + 1];
extern String volumeTrack[kVoices + 1];
extern String instrumentTrack[kVoices + 1];
extern String octaveTrack[kVoices + 1];
extern int orderList[kOrderLength];
extern int instrumentTable[kInstrumentTableLength];
extern String instrumentDescriptions[kDescriptionCount];
extern int songLengthRows;
extern int ticksPerRow;
extern String songFileName;

extern int transportState;
extern int songPosition;
extern int patternOffset;
extern int currentRow;
extern int tickCounter;
extern float voiceEnable[kVoices + 1];
extern String statusText;

// Start-up values: empty column strings (Create fills them), zeroed lists,
// length 32 rows, speed 4, Standby, voices on.
void InitSongGlobals();

// Fills the sixteen columns with 8192 fill characters ("." notes, "0" others).
void BuildBlankSong();

// The sixteen column strings in their fixed order: notes 1..4, volumes 1..4,
// instruments 1..4, octaves 1..4. Index 0..15.
String& ColumnString(int column);
// Fill character of a column index 0..15: "." for notes, "0" for the others.
char16_t ColumnFill(int column);

// Cell readers; an index outside the string reads as code 0 / digit 0.
int NoteCodeAt(const String& track, int index);
int HexDigitAt(const String& track, int index);
int DigitAt(const String& track, int index);
// Note code of one typed character (0 for characters outside the table).
int NoteCodeOfKey(char16_t key);

// Replaces the character at index; an index outside the string changes nothing.
void SetCell(String& track, int index, char16_t character);
