/*
 * Holds the song and transport globals and turns the text cells of the columns into numbers.
 * InitSongGlobals leaves the columns empty and BuildBlankSong gives them their full length; until
 * then the readers return 0 and SetCell changes nothing. Readers and SetCell check against the
 * actual string length, so a short column does no harm.
 */
#include "song/song.h"

String noteTrack[kVoices + 1];
String volumeTrack[kVoices + 1];
String instrumentTrack[kVoices + 1];
String octaveTrack[kVoices + 1];
int orderList[kOrderLength];
int instrumentTable[kInstrumentTableLength];
String instrumentDescriptions[kDescriptionCount];
int songLengthRows = 32;
int ticksPerRow = 4;
String songFileName;

int transportState = kStandby;
int songPosition = 0;
int patternOffset = 0;
int currentRow = 0;
float voiceEnable[kVoices + 1] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
String statusText;

void InitSongGlobals() {
  for (int v = 0; v <= kVoices; ++v) {
    noteTrack[v].clear();
    volumeTrack[v].clear();
    instrumentTrack[v].clear();
    octaveTrack[v].clear();
    voiceEnable[v] = 1.0f;
  }
  for (int& entry : orderList) entry = 0;
  for (int& parameter : instrumentTable) parameter = 0;
  for (String& description : instrumentDescriptions) description.clear();
  songLengthRows = 32;
  ticksPerRow = 4;
  songFileName.clear();
  transportState = kStandby;
  songPosition = 0;
  patternOffset = 0;
  currentRow = 0;
  statusText.clear();
}

char16_t ColumnFill(int column) { return column < kVoices ? u'.' : u'0'; }

void BuildBlankSong() {
  for (int column = 0; column < kColumns; ++column)
    ColumnString(column).assign(kColumnLength, ColumnFill(column));
}

// Column 6 gives voice 6 % 4 + 1 = 3 and group 6 / 4 = 1, so volumeTrack[3]. The index is not
// checked and must be 0..15.
String& ColumnString(int column) {
  int voice = column % kVoices + 1;
  switch (column / kVoices) {
    case 0: return noteTrack[voice];
    case 1: return volumeTrack[voice];
    case 2: return instrumentTrack[voice];
    default: return octaveTrack[voice];
  }
}

// The code is the key's place in kNoteKeys: "y" gives 0 and "q" 12, one octave up. An unknown
// character also gives 0, so the result alone can't tell it from "y".
int NoteCodeOfKey(char16_t key) {
  for (int code = 0; kNoteKeys[code] != 0; ++code)
    if (kNoteKeys[code] == key) return code;
  switch (key) {
    case u'.': return kEmptyNote;
    case u'<': return kCutNote;
    case u'+': return kSlideDownNote;
    case u'#': return kSlideUpNote;
    case u'-': return kPatternEndNote;
    default: return 0;
  }
}

// An order entry of 3 gives 3 * 32 = 96, the first cell of pattern 3.
int PatternOffsetAt(int position) {
  // A loaded file may give a song length beyond the order list.
  return position >= 0 && position < kOrderLength ? orderList[position] * kPatternRows : 0;
}

static bool InRange(const String& track, int index) {
  return index >= 0 && static_cast<size_t>(index) < track.size();
}

int NoteCodeAt(const String& track, int index) {
  return InRange(track, index) ? NoteCodeOfKey(track[index]) : 0;
}

// Takes both letter cases, "a" and "A" giving 10; other characters, such as ".", read as 0.
int HexDigitAt(const String& track, int index) {
  if (!InRange(track, index)) return 0;
  char16_t c = track[index];
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 0;
}

int DigitAt(const String& track, int index) {
  if (!InRange(track, index)) return 0;
  char16_t c = track[index];
  return c >= u'0' && c <= u'9' ? c - u'0' : 0;
}

// Overwrites only, so the column keeps its length and later cells their index.
void SetCell(String& track, int index, char16_t character) {
  if (InRange(track, index)) track[index] = character;
}
