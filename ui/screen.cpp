#include "ui/screen.h"

#include "graphics/font.h"
#include "graphics/graphics_context.h"
#include "graphics/image.h"
#include "song/song.h"
#include "ui/editor_state.h"

namespace {

struct Rgb {
  float r, g, b;
};

constexpr Rgb kBackground{86, 60, 106};
constexpr Rgb kHeaderBar{38, 38, 38};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kPositionBox{71, 53, 85};
constexpr Rgb kText{148, 144, 164};
constexpr Rgb kBeatText{148 / 1.3f, 144 / 1.3f, 164 / 1.3f};
constexpr Rgb kGreyText{128, 128, 128};
constexpr Rgb kCursor{143, 31, 87};
constexpr Rgb kStatus{143 * 1.2f, 31 * 1.2f, 87 * 1.2f};
constexpr Rgb kCursorRowBar{82, 72, 74};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kMeterFloor{81, 93, 149};

void Color(const Rgb& c) { SetColor(c.r, c.g, c.b); }

// DrawText with the same pen positions, stepping over runs of spaces instead
// of drawing them: the screen font's space glyph is blank, and on llvmpipe
// every empty quad still costs rasterising time.
void DrawScreenText(const String& text, int x, int y) {
  c_Font* font = GetFont();
  if (font == nullptr) return;
  int pen = x;
  size_t i = 0;
  while (i < text.size()) {
    bool spaces = text[i] == u' ';
    size_t j = i;
    while (j < text.size() && (text[j] == u' ') == spaces) ++j;
    String run = text.substr(i, j - i);
    if (!spaces) DrawText(run, pen, y);
    pen += static_cast<int>(font->TextWidth(run));
    i = j;
  }
}

void Rect(const Rgb& c, float x, float y, float w, float h) {
  Color(c);
  DrawRect(x, y, w, h);
}

const char16_t* const kPitchClasses[12] = {u"C-", u"C#", u"D-", u"D#", u"E-", u"F-",
                                           u"F#", u"G-", u"G#", u"A-", u"A#", u"B-"};

// clang-format off
const char* const kLogo[5] = {
    "[ [ [ [ [[[ [[ ",
    "[ [ [ [  [  [ [",
    "[[  [ [  [  [[ ",
    "[ [ [ [  [  [ [",
    "[ [  [   [  [ [",
};
// clang-format on

// Label and the value it shows, one panel line at x = 385.
struct PanelLine {
  const char16_t* label;
  int y;
  int (*value)();
};

int Field(int c) { return instrumentTable[currentInstrument * kInstrumentFields + c]; }

const PanelLine kPanel[] = {
    {u"  INSTRUMENT:", 144, [] { return currentInstrument; }},
    {u" OCT:", 360, [] { return entryOctave; }},
    {u"         WAV:", 168, [] { return Field(kWavField); }},
    {u"         PWM:", 180, [] { return Field(kPwmField); }},
    {u"         SWP:", 192, [] { return Field(kSweepAmountField) / 16; }},
    {u"         ENV:", 204, [] { return Field(kEnvField); }},
    {u"         E2P:", 216, [] { return Field(kE2pField); }},
    {u"         ARP:", 228, [] { return Field(kArp1Field) * 16 + Field(kArp2Field); }},
    {u"         SPD:", 240, [] { return Field(kArpSpeedField); }},
    {u"         AMT:", 252, [] { return Field(kSweepAmountField) % 16; }},
    {u" SPD:", 372, [] { return ticksPerRow; }},
    {u" Len:", 384, [] { return songLengthRows / kPatternRows; }},
};

// Spinner graphics in drawing order: instrument number, octave, WAV, PWM,
// SWP, ENV, both ARP digits, SPD, AMT, E2P, song speed, song length, and the
// pattern number of the current position.
const int kSpinnerPositions[][2] = {{561, 144}, {473, 360}, {561, 168}, {561, 180}, {561, 192},
                                    {561, 204}, {561, 228}, {593, 228}, {561, 240}, {561, 252},
                                    {561, 216}, {473, 372}, {473, 384}, {385, 12}};

const int kMeterX[kVoices + 1] = {0, 407, 429, 451, 473};

String Text(const char* ascii) { return FromLatin1(ascii); }

void DrawLevelMeter(int v) {
  int k = patternOffset + currentRow;
  if (transportState == kPlaying && voiceEnable[v] != 0.0f && CharAt(noteTrack[v], k) != u".") {
    String digit = CharAt(volumeTrack[v], k);
    int value = digit.size() == 1 && digit[0] >= u'0' && digit[0] <= u'9' ? digit[0] - u'0' : 0;
    meterLevel[v] = 8 * value;
  }
  int level = meterLevel[v];
  if (level - 2 <= 1) {
    meterLevel[v] = 2;
    Color(kMeterFloor);
  } else {
    meterLevel[v] = level - 2;
    SetColor(77 + level, 97 - level, 153 - level);
  }
  DrawRect(kMeterX[v], 348, 16, -meterLevel[v]);
}

}  // namespace

String Hex2(int n) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  int b = n & 0xFF;
  return String{kDigits[b >> 4], kDigits[b & 15]};
}

String NoteName(const String& noteColumn, int k, const String& octaveColumn) {
  String d = CharAt(octaveColumn, k);
  if (d.size() != 1 || d[0] < u'0' || d[0] > u'3') return String();
  String c = CharAt(noteColumn, k);
  String unknown = k < static_cast<int>(noteColumn.size()) ? String(u"???") : String();
  if (c.empty()) return unknown;
  switch (c[0]) {
    case u'<': return u"{|}";
    case u'.': return u"---";
    case u'+': return u"-dn";
    case u'#': return u"-up";
    case u'-': return u"End";
    default: break;
  }
  for (int j = 0; kNoteKeys[j]; ++j) {
    if (kNoteKeys[j] == c[0]) {
      int n = (d[0] - u'0') * 12 + j;
      return String(kPitchClasses[n % 12]) + static_cast<char16_t>(u'0' + n / 12);
    }
  }
  return unknown;
}

String PatternLine(int k) {
  String line = Hex2(k % kPatternRows) + u": ";
  for (int v = 1; v <= kVoices; ++v) {
    if (v > 1) line += u' ';
    line += NoteName(noteTrack[v], k, octaveTrack[v]);
    line += CharAt(volumeTrack[v], k);
    line += CharAt(instrumentTrack[v], k);
  }
  return line;
}

String OrderLine(int p) {
  // Positions past the order list have no entry to show.
  if (p < 0 || p >= kOrderLength) return String();
  return u" " + Hex2(p) + u": " + Hex2(orderList[p]);
}

void RenderScreen() {
  // The background panel covers the whole window: clearing to its colour
  // gives the same picture as a black clear and a full-window rectangle,
  // without filling every pixel twice.
  ClearScreen(kBackground.r, kBackground.g, kBackground.b);
  Rect(kHeaderBar, 2, 0, 640, 14);
  Rect(kBlack, 2, 14, 380, 385);
  Rect(kBackground, 303, 14, 2, 387);
  Rect(kPositionBox, 305, 14, 77, 12);

  Color(kText);
  DrawScreenText(u"load save", 391, 441);
  DrawScreenText(transportState == kPlaying ? u"stop home" : u"play home", 520, 323);
  DrawScreenText(u"edit undo", 520, 343);
  DrawScreenText(u"copytrack", 520, 363);
  DrawScreenText(u"pastetrck", 520, 383);
  for (int i = 0; i < 5; ++i) DrawScreenText(Text(kLogo[i]), 425, 40 + 12 * i);
  DrawScreenText(u"Description:", 442, 106);

  Rect(kBlack, 394, 122, 236, 18);
  DrawRect(4, 440, 385, 18);

  Color(kGreyText);
  DrawScreenText(instrumentDescriptions[currentInstrument], 396, 123);
  DrawScreenText(u"POS CHN1  CHN2  CHN3  CHN4  POS ## Status: ", 0, -1);

  Color(kStatus);
  DrawScreenText(String(43, u' ') + statusText, 0, -1);

  Color(kText);
  for (const PanelLine& line : kPanel) DrawScreenText(line.label + Hex2(line.value()), 385, line.y);
  DrawScreenText(u"Layout " + layoutName, 520, 440);

  if (transportState == kEditing) Rect(kCursorRowBar, 0, 12 * cursorRow + 2, 303, 12);

  Color(kCursor);
  const String& description = instrumentDescriptions[currentInstrument];
  int descriptionCursorX = 385 + 11 * static_cast<int>(description.size());
  if (fileNameEntryActive) {
    DrawScreenText(u" [", 11 * static_cast<int>(songFileName.size()), 441);
    if (descriptionEntryActive) DrawScreenText(u" [", descriptionCursorX, 123);
  } else if (descriptionEntryActive) {
    DrawScreenText(u" [", descriptionCursorX, 123);
  } else {
    DrawScreenText(u" [", 33 * cursorColumn, 12 * cursorRow);
  }

  for (int i = 0; i < 32; ++i) {
    int y = 12 + 12 * i;
    int k = patternOffset + currentRow + i;
    Color(k % kPatternRows % 4 == 0 ? kBeatText : kText);
    DrawScreenText(PatternLine(k), 0, y);
    Color(kText);
    DrawScreenText(OrderLine(songPosition + i), 297, y);
  }

  Color(kWhite);
  for (const auto& at : kSpinnerPositions) DrawImage(buttonImage, at[0], at[1], 0);

  Color(kText);
  String switches = u"    ";
  for (int v = 1; v <= kVoices; ++v) {
    if (v > 1) switches += u"  ";
    switches += voiceEnable[v] == 1.0f ? u"on  " : u"off ";
  }
  DrawScreenText(switches, 0, 408);
  DrawScreenText(u" " + songFileName, 0, 441);

  for (int v = 1; v <= kVoices; ++v) DrawLevelMeter(v);
}
