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

// The instrument table holds eight fields per instrument: field f of
// instrument i is instrumentTable[i * kInstrumentFields + f].
constexpr int kInstrumentFields = 8;
enum InstrumentField {
  kWavField = 0,          // waveform pair 1..7
  kPwmField = 1,          // pitch offset of the partner channel
  kE2pField = 2,          // envelope-to-pitch depth
  kSweepAmountField = 3,  // SWP in the high four bits, arpeggio AMT in the low four
  kEnvField = 4,          // envelope length
  kArpSpeedField = 5,     // ticks per arpeggio step (SPD)
  kArp1Field = 6,         // first arpeggio offset
  kArp2Field = 7,         // second arpeggio offset
};

// Note codes of a note cell. The piano keys give 0..28, the semitones above C
// of the cell's octave, in the order of kNoteKeys: the lower row of a German
// keyboard, then the upper one running on into the next octave's first five
// semitones. The markers have codes of their own.
inline constexpr char16_t kNoteKeys[] = u"ysxdcvgbhnjmq2w3er5t6z7ui9o0p";
// The number of piano keys, 29.
constexpr int kPianoKeys = static_cast<int>(sizeof kNoteKeys / sizeof kNoteKeys[0]) - 1;
constexpr int kSlideDownNote = 127;   // "+"
constexpr int kCutNote = 128;         // "<"
constexpr int kSlideUpNote = 129;     // "#"
constexpr int kPatternEndNote = 130;  // "-"
constexpr int kEmptyNote = 255;       // "."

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
// Cell index of row 0 of the pattern the order list names at position p;
// 0 for a position outside the order list.
int PatternOffsetAt(int position);

// Replaces the character at index; an index outside the string changes nothing.
void SetCell(String& track, int index, char16_t character);
