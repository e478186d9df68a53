#include "ui/screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

#include "graphics/font.h"
#include "graphics/graphics_context.h"
#include "graphics/image.h"
#include "song/song.h"
#include "ui/block_selection.h"
#include "ui/editor_state.h"
#include "ui/help_page.h"
#include "ui/playback_keys.h"
#include "ui/regions.h"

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
// Behind the selected cells: a teal apart from the purples of the cursor
// line, the position box and the panel, dark enough for both text colours.
constexpr Rgb kSelection{34, 78, 96};
// Behind the line that plays while the view stays (follow off).
constexpr Rgb kPlayingLine{36, 84, 52};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kMeterFloor{81, 93, 149};

void Color(const Rgb& c) { SetColor(c.r, c.g, c.b); }

// DrawText with the same pen positions, stepping over runs of spaces instead
// of drawing them: the screen font's space glyph is blank, and on llvmpipe
// every empty quad still costs rasterising time.
void DrawScreenText(const String& text, int x, int y) {
  c_Font* font = GetFont();
  if (font == nullptr) return;
  const c_Glyph* space = font->GlyphOf(u' ');
  const int spaceAdvance = space ? space->advance : 0;
  int pen = x;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    if (text[i] == u' ') {
      while (j < text.size() && text[j] == u' ') ++j;
      pen += spaceAdvance * static_cast<int>(j - i);
    } else {
      while (j < text.size() && text[j] != u' ') ++j;
      pen = DrawTextRun(text.data() + i, j - i, pen, y);
    }
    i = j;
  }
}

void DrawScreenText(const String& text, ScreenPoint at) { DrawScreenText(text, at.x, at.y); }

void DrawBox(const ScreenBox& box) { DrawRect(box.x, box.y, box.width, box.height); }

void Rect(const Rgb& c, const ScreenBox& box) {
  Color(c);
  DrawBox(box);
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

// Label and the value it shows, one panel line at x = kPanelLabelX.
struct PanelLine {
  const char16_t* label;
  int y;
  int (*value)();
};

int Field(int c) { return instrumentTable[currentInstrument * kInstrumentFields + c]; }

const PanelLine kPanel[] = {
    {u"  INSTRUMENT:", kInstrumentSpinner.y, [] { return currentInstrument; }},
    {u" OCT:", kOctaveSpinner.y, [] { return entryOctave; }},
    {u"         WAV:", kWavSpinner.y, [] { return Field(kWavField); }},
    {u"         PWM:", kPwmSpinner.y, [] { return Field(kPwmField); }},
    {u"         SWP:", kSweepSpinner.y, [] { return Field(kSweepAmountField) / 16; }},
    {u"         ENV:", kEnvSpinner.y, [] { return Field(kEnvField); }},
    {u"         E2P:", kE2pSpinner.y, [] { return Field(kE2pField); }},
    {u"         ARP:", kArp1Spinner.y, [] { return Field(kArp1Field) * 16 + Field(kArp2Field); }},
    {u"         SPD:", kArpSpeedSpinner.y, [] { return Field(kArpSpeedField); }},
    {u"         AMT:", kAmountSpinner.y, [] { return Field(kSweepAmountField) % 16; }},
    {u" SPD:", kSpeedSpinner.y, [] { return ticksPerRow; }},
    {u" Len:", kLengthSpinner.y, [] { return songLengthRows / kPatternRows; }},
};

// Spinner graphics in drawing order. They are 16 pixels high on 12-pixel
// lines, so each one covers the top of the next line's and the order shows.
const ScreenPoint kSpinnerDrawingOrder[] = {
    kInstrumentSpinner, kOctaveSpinner, kWavSpinner,    kPwmSpinner,      kSweepSpinner,
    kEnvSpinner,        kArp1Spinner,   kArp2Spinner,   kArpSpeedSpinner, kAmountSpinner,
    kE2pSpinner,        kSpeedSpinner,  kLengthSpinner, kPatternSpinner};

String Text(const char* ascii) { return FromLatin1(ascii); }

// Over the pattern area, drawn after the pattern and order lines.
void DrawHelpPage(const std::vector<HelpLine>& lines) {
  Rect(kBlack, kHelpPageBox);
  for (size_t i = 0; i < lines.size(); ++i) {
    int y = kLineHeight * (static_cast<int>(i) + 1);
    Color(lines[i].heading ? kStatus : kText);
    DrawScreenText(lines[i].key, kPatternX, y);
    Color(kGreyText);
    DrawScreenText(lines[i].action, kPatternX + kCellWidth * kHelpActionColumn, y);
  }
}

// Pattern and order lines on the screen.
constexpr int kShownLines = 32;

// The unit of a column at line k, or kPastEnd where the column is shorter.
constexpr int32_t kPastEnd = -1;
int32_t UnitAt(const String& column, int k) {
  return k >= 0 && static_cast<size_t>(k) < column.size() ? column[k] : kPastEnd;
}

void AppendUnit(String& text, int32_t unit) {
  if (unit != kPastEnd) text += static_cast<char16_t>(unit);
}

// A pattern line's cells as stored, voice after voice: note, octave,
// volume and instrument.
using LineCells = std::array<int32_t, 4 * kVoices>;

LineCells CellsOfLine(int k) {
  LineCells cells;
  for (int v = 1; v <= kVoices; ++v) {
    int32_t* voice = &cells[4 * (v - 1)];
    voice[0] = UnitAt(noteTrack[v], k);
    voice[1] = UnitAt(octaveTrack[v], k);
    voice[2] = UnitAt(volumeTrack[v], k);
    voice[3] = UnitAt(instrumentTrack[v], k);
  }
  return cells;
}

// The three characters of a note cell ("C-3", "---", "{|}", ...); nothing
// when the octave cell is not "0".."3" or the note is past the column's end.
void AppendNoteName(String& text, int32_t note, int32_t octave) {
  if (octave < u'0' || octave > u'3' || note == kPastEnd) return;
  switch (note) {
    case u'<': text += u"{|}"; return;
    case u'.': text += u"---"; return;
    case u'+': text += u"-dn"; return;
    case u'#': text += u"-up"; return;
    case u'-': text += u"End"; return;
    default: break;
  }
  for (int j = 0; kNoteKeys[j]; ++j) {
    if (kNoteKeys[j] == note) {
      int n = (octave - u'0') * 12 + j;
      text += kPitchClasses[n % 12];
      text += static_cast<char16_t>(u'0' + n / 12);
      return;
    }
  }
  text += u"???";
}

// Line k of the pattern, from its cells: row label and the voices' fields.
String FormatPatternLine(int k, const LineCells& cells) {
  String line = Hex2(k % kPatternRows) + u": ";
  line.reserve(48);  // the whole line: one allocation
  for (int v = 1; v <= kVoices; ++v) {
    const int32_t* voice = &cells[4 * (v - 1)];
    if (v > 1) line += u' ';
    AppendNoteName(line, voice[0], voice[1]);
    AppendUnit(line, voice[2]);
    AppendUnit(line, voice[3]);
  }
  return line;
}

bool InOrderList(int p) { return p >= 0 && p < kOrderLength; }

String FormatOrderLine(int p, int entry) { return u" " + Hex2(p) + u": " + Hex2(entry); }

// What a frame of the screen shows beyond what every frame shows: taken
// from the song, the transport and the editor state by CaptureScreen, and
// the only thing DrawScreen draws from. Two frames with equal contents are
// the same picture, so a frame equal to the last one drawn need not be
// drawn again.
struct ScreenContents {
  int transport = 0;
  String status, description, fileName, layout, switches;
  std::array<int, std::size(kPanel)> panel{};
  int cursorRow = 0, cursorColumn = 0;
  bool cursorBar = false;  // the Editing bar
  int barLine = 0;         // where: the cursor's line, or the playing one while recording
  int playingLine = 0;     // the shown line (1..32) that plays while the view stays; 0 none
  // First and last line and voice of the block selection; all 0 without one.
  std::array<int, 4> selection{};
  bool fileNameEntry = false, descriptionEntry = false;
  int topLine = 0;        // the pattern line at the top
  int firstPosition = 0;  // the order list's position at the top
  std::array<LineCells, kShownLines> patternCells;
  std::array<int, kShownLines> orderEntries{};  // 0 past the list's end
  std::vector<HelpLine> helpLines;              // none while the page is closed
  // Each meter's level before this frame's fall (which it is coloured by).
  std::array<int, kVoices + 1> meters{};

  auto Fields() const {
    return std::tie(transport, status, description, fileName, layout, switches, panel, cursorRow,
                    cursorColumn, cursorBar, barLine, playingLine, selection, fileNameEntry,
                    descriptionEntry, topLine, firstPosition, patternCells, orderEntries, helpLines,
                    meters);
  }
  bool operator==(const ScreenContents& other) const { return Fields() == other.Fields(); }
};

// A meter at level falls by two, to no less than its floor of 2.
int MeterHeightAfterFall(int level) { return level - 2 <= 1 ? 2 : level - 2; }

// A meter jumps to eight times the volume of a note on the current row
// while the song plays, and falls by two at every frame to its floor of 2.
// Returns the level before the fall.
int AdvanceMeter(int v) {
  int k = patternOffset + currentRow;
  if (transportState == kPlaying && voiceEnable[v] != 0.0f && UnitAt(noteTrack[v], k) != u'.') {
    const int32_t digit = UnitAt(volumeTrack[v], k);
    meterLevel[v] = digit >= u'0' && digit <= u'9' ? 8 * (digit - u'0') : 0;
  }
  const int level = meterLevel[v];
  meterLevel[v] = MeterHeightAfterFall(level);
  return level;
}

// Fills c for this frame (reusing its strings' storage) and lets the meters
// fall.
void CaptureScreen(ScreenContents& c) {
  c.transport = transportState;
  c.status = statusText;
  c.description = instrumentDescriptions[currentInstrument];
  c.fileName = songFileName;
  c.layout = layoutName;
  c.switches = u"    ";
  for (int v = 1; v <= kVoices; ++v) {
    if (v > 1) c.switches += u"  ";
    c.switches += voiceEnable[v] == 1.0f ? u"on  " : u"off ";
  }
  for (size_t i = 0; i < std::size(kPanel); ++i) c.panel[i] = kPanel[i].value();
  c.cursorRow = cursorRow;
  c.cursorColumn = cursorColumn;
  const bool viewStays = transportState == kPlaying && !followPlayback;
  c.cursorBar = transportState == kEditing || (viewStays && modeBeforePlaying == kEditing);
  c.barLine = cursorRow;
  c.selection = {};
  if (SelectionActive() && transportState != kPlaying) {  // the lines move while playing
    const SelectionRect s = CurrentSelection();
    c.selection = {std::min(s.anchorLine, s.endLine), std::max(s.anchorLine, s.endLine),
                   std::min(s.anchorVoice, s.endVoice), std::max(s.anchorVoice, s.endVoice)};
  }
  c.fileNameEntry = fileNameEntryActive;
  c.descriptionEntry = descriptionEntryActive;
  c.topLine = patternOffset + currentRow;
  c.firstPosition = songPosition;
  c.playingLine = 0;
  for (int i = 0; i < kShownLines; ++i) {
    if (viewStays && c.playingLine == 0 && IsPlayingLine(c.topLine + i)) c.playingLine = i + 1;
    c.patternCells[i] = CellsOfLine(c.topLine + i);
  }
  if (transportState == kPlaying && recording) {
    // The Editing bar over the line playing (the top one while following).
    c.barLine = followPlayback ? 1 : c.playingLine;
    c.cursorBar = c.barLine != 0;
  }
  for (int i = 0; i < kShownLines; ++i) {
    const int p = songPosition + i;
    c.orderEntries[i] = InOrderList(p) ? orderList[p] : 0;
  }
  c.helpLines.clear();
  if (helpPageOpen) c.helpLines = HelpPageLines();
  for (int v = 1; v <= kVoices; ++v) c.meters[v] = AdvanceMeter(v);
}

// At its floor a meter has a colour of its own; above it, one by its level.
void DrawLevelMeter(int v, int level) {
  const int height = MeterHeightAfterFall(level);
  if (level - 2 <= 1) {
    Color(kMeterFloor);
  } else {
    SetColor(77 + level, 97 - level, 153 - level);
  }
  DrawRect(kMeterLeft + kMeterStep * (v - 1), kMeterBottom, kMeterWidth, -height);
}

// The pattern line shown at the top in the last frame drawn.
int lastTopPatternLine = -1;

// While the song plays, the pattern's lines move up by one or more rows and
// most of them are on screen already: tell the render device where. Line 0
// (the cursor's line) is left out, as are the lines that come in below. The
// box ends at x = 304, between two of the device's 16-pixel columns of
// tiles, and takes in the column separator, which reaches above and below
// it.
void HintPatternScroll(int top, bool helpPage) {
  const int rows = top - lastTopPatternLine;
  lastTopPatternLine = top;
  if (rows < 1 || rows > 28 || helpPage) return;
  const int x0 = 0, x1 = 304;
  const int y0 = kLineHeight * 2, y1 = kLineHeight * (33 - rows);
  HintScroll(x0, y0, x1 - x0, y1 - y0, kLineHeight * rows);
}

void DrawScreen(const ScreenContents& c) {
  // The background panel covers the whole window: clearing to its colour
  // gives the same picture as a black clear and a full-window rectangle,
  // without filling every pixel twice.
  ClearScreen(kBackground.r, kBackground.g, kBackground.b);
  Rect(kHeaderBar, kHeaderBarBox);
  Rect(kBlack, kPatternBackground);
  Rect(kBackground, kColumnSeparator);
  Rect(kPositionBox, kCurrentPositionBox);

  Color(kText);
  DrawScreenText(u"load save", kLoadSaveButtons.label);
  DrawScreenText(c.transport == kPlaying ? u"stop home" : u"play home", kPlayHomeButtons.label);
  DrawScreenText(u"edit undo", kEditUndoButtons.label);
  DrawScreenText(u"copytrack", kCopyTrackButtons.label);
  DrawScreenText(u"pastetrck", kPasteTrackButtons.label);
  for (int i = 0; i < 5; ++i)
    DrawScreenText(Text(kLogo[i]), kLogoText.x, kLogoText.y + kLineHeight * i);
  DrawScreenText(u"Description:", kDescriptionLabel);

  Rect(kBlack, kDescriptionBox);
  DrawBox(kFileNameBox);

  Color(kGreyText);
  DrawScreenText(c.description, kDescriptionText);
  DrawScreenText(u"POS CHN1  CHN2  CHN3  CHN4  POS ## Status: ", kHeaderText);

  Color(kStatus);
  DrawScreenText(String(kStatusColumn, u' ') + c.status, kHeaderText);

  Color(kText);
  for (size_t i = 0; i < std::size(kPanel); ++i)
    DrawScreenText(kPanel[i].label + Hex2(c.panel[i]), kPanelLabelX, kPanel[i].y);
  DrawScreenText(u"Layout " + c.layout, kLayoutButtons.label);

  if (c.playingLine != 0) {
    Rect(kPlayingLine, {kCursorLineBar.x, kLineHeight * c.playingLine + kCursorLineBar.y,
                        kCursorLineBar.width, kCursorLineBar.height});
  }
  if (c.cursorBar) {
    Rect(kCursorRowBar, {kCursorLineBar.x, kLineHeight * c.barLine + kCursorLineBar.y,
                         kCursorLineBar.width, kCursorLineBar.height});
  }
  if (c.selection[0] != 0) {
    // Over the cursor line too, from the first voice's note to the last voice's instrument digit.
    const int x0 = kCellWidth * (4 + 6 * (c.selection[2] - 1));
    const int x1 = kCellWidth * (4 + 6 * (c.selection[3] - 1) + 5);
    const int lines = c.selection[1] - c.selection[0] + 1;
    Rect(kSelection,
         {x0, kLineHeight * c.selection[0] + kCursorLineBar.y, x1 - x0, kLineHeight * lines});
  }

  // The cursor " [" starts one cell before the place of the next character.
  Color(kCursor);
  int descriptionCursorX =
      kDescriptionText.x - kCellWidth + kCellWidth * static_cast<int>(c.description.size());
  if (c.fileNameEntry) {
    DrawScreenText(u" [", kFileNameText.x + kCellWidth * static_cast<int>(c.fileName.size()),
                   kFileNameText.y);
    if (c.descriptionEntry) DrawScreenText(u" [", descriptionCursorX, kDescriptionText.y);
  } else if (c.descriptionEntry) {
    DrawScreenText(u" [", descriptionCursorX, kDescriptionText.y);
  } else {
    DrawScreenText(u" [", kFieldCursorStep * c.cursorColumn, kLineHeight * c.cursorRow);
  }

  const bool helpPage = !c.helpLines.empty();
  HintPatternScroll(c.topLine, helpPage);
  for (int i = 0; i < kShownLines; ++i) {
    int y = kLineHeight * (i + 1);
    int k = c.topLine + i;
    Color(k % kPatternRows % 4 == 0 ? kBeatText : kText);
    DrawScreenText(FormatPatternLine(k, c.patternCells[i]), kPatternX, y);
    Color(kText);
    const int p = c.firstPosition + i;
    if (InOrderList(p)) DrawScreenText(FormatOrderLine(p, c.orderEntries[i]), kOrderColumnX, y);
  }
  if (helpPage) DrawHelpPage(c.helpLines);

  Color(kWhite);
  for (const ScreenPoint& at : kSpinnerDrawingOrder) DrawImage(buttonImage, at.x, at.y, 0);

  Color(kText);
  DrawScreenText(c.switches, kVoiceSwitchLabels);
  DrawScreenText(u" " + c.fileName, kFileNameText);

  for (int v = 1; v <= kVoices; ++v) DrawLevelMeter(v, c.meters[v]);
}

// This frame's contents and those of the last frame drawn.
ScreenContents nextFrame, lastDrawn;
bool drawnOnce = false;

}  // namespace

String Hex2(int n) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  int b = n & 0xFF;
  return String{kDigits[b >> 4], kDigits[b & 15]};
}

String NoteName(const String& noteColumn, int k, const String& octaveColumn) {
  String name;
  AppendNoteName(name, UnitAt(noteColumn, k), UnitAt(octaveColumn, k));
  return name;
}

String PatternLine(int k) { return FormatPatternLine(k, CellsOfLine(k)); }

String OrderLine(int p) {
  // Positions past the order list have no entry to show.
  return InOrderList(p) ? FormatOrderLine(p, orderList[p]) : String();
}

void RenderScreen() {
  CaptureScreen(nextFrame);
  if (drawnOnce && nextFrame == lastDrawn && KeepLastFrame()) return;
  DrawScreen(nextFrame);
  std::swap(nextFrame, lastDrawn);
  drawnOnce = true;
}
