#include "ui/screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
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

// A box of screen pixels, x1 and y1 excluded.
struct Box {
  int x0, y0, x1, y1;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  Box Moved(int dy) const { return {x0, y0 + dy, x1, y1 + dy}; }
  Box Within(const Box& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};

constexpr Box kWholeScreen{0, 0, 640, 475};

Box Of(const ScreenBox& b) { return {b.x, b.y, b.x + b.width, b.y + b.height}; }

// Where a text of length characters drawn at (x, y) may put pixels: the
// font's glyphs are whole 11 x 12 cells.
Box TextBox(int x, int y, size_t length) {
  return {x, y, x + kCellWidth * static_cast<int>(length), y + kLineHeight};
}

// Pattern line i and the order line beside it.
int LineY(int i) { return kLineHeight * (i + 1); }
Box PatternLineBox(int i) { return {0, LineY(i), kColumnSeparator.x, LineY(i) + kLineHeight}; }
Box OrderLineBox(int i) { return TextBox(kOrderColumnX, LineY(i), 7); }

// What a frame of the screen shows beyond what every frame shows: taken
// from the song, the transport and the editor state by CaptureScreen, and
// the only thing DrawScreen draws from. Compared with the contents of the
// last frame presented, it gives the parts of the screen that changed
// (ChangedAreas); the rest of the kept screen is already right. A new field
// belongs in Fields(); until ChangedAreas and FieldsWithAreas know it too,
// every frame in which it changed is drawn whole.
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
  std::array<int, kVoices + 1> meters{};        // bar heights

  auto Fields() const {
    return std::tie(transport, status, description, fileName, layout, switches, panel, cursorRow,
                    cursorColumn, cursorBar, barLine, playingLine, selection, fileNameEntry,
                    descriptionEntry, topLine, firstPosition, patternCells, orderEntries, helpLines,
                    meters);
  }
  bool operator==(const ScreenContents& other) const { return Fields() == other.Fields(); }
};

// Pattern line i of c shows line j of d (the same row label and cells).
bool SamePatternLine(const ScreenContents& c, int i, const ScreenContents& d, int j) {
  return (c.topLine + i) % kPatternRows == (d.topLine + j) % kPatternRows &&
         c.patternCells[i] == d.patternCells[j];
}

bool SameOrderLine(const ScreenContents& c, const ScreenContents& d, int i) {
  const int p = c.firstPosition + i, q = d.firstPosition + i;
  return InOrderList(p) == InOrderList(q) &&
         (!InOrderList(p) || (p == q && c.orderEntries[i] == d.orderEntries[i]));
}

// The boxes of the cursor-row bar and the text cursors.
std::vector<Box> CursorBoxes(const ScreenContents& c) {
  std::vector<Box> boxes;
  if (c.cursorBar) {
    boxes.push_back(Of({kCursorLineBar.x, kLineHeight * c.barLine + kCursorLineBar.y,
                        kCursorLineBar.width, kCursorLineBar.height}));
  }
  const int descriptionCursorX =
      kDescriptionText.x - kCellWidth + kCellWidth * static_cast<int>(c.description.size());
  if (c.fileNameEntry) {
    boxes.push_back(TextBox(kFileNameText.x + kCellWidth * static_cast<int>(c.fileName.size()),
                            kFileNameText.y, 2));
  }
  if (c.descriptionEntry) boxes.push_back(TextBox(descriptionCursorX, kDescriptionText.y, 2));
  if (!c.fileNameEntry && !c.descriptionEntry) {
    boxes.push_back(TextBox(kFieldCursorStep * c.cursorColumn, kLineHeight * c.cursorRow, 2));
  }
  return boxes;
}

// The block selection's background: over the cursor line too, from the
// first voice's note to the last voice's instrument digit.
ScreenBox SelectionBox(const ScreenContents& c) {
  const int x0 = kCellWidth * (4 + 6 * (c.selection[2] - 1));
  const int x1 = kCellWidth * (4 + 6 * (c.selection[3] - 1) + 5);
  const int lines = c.selection[1] - c.selection[0] + 1;
  return {x0, kLineHeight * c.selection[0] + kCursorLineBar.y, x1 - x0, kLineHeight * lines};
}

bool SameCursor(const ScreenContents& c, const ScreenContents& d) {
  return c.transport == d.transport && c.cursorRow == d.cursorRow && c.cursorBar == d.cursorBar &&
         c.barLine == d.barLine && c.cursorColumn == d.cursorColumn &&
         c.fileNameEntry == d.fileNameEntry && c.descriptionEntry == d.descriptionEntry &&
         c.fileName.size() == d.fileName.size() && c.description.size() == d.description.size();
}

// The backgrounds behind pattern cells: the playing line's marker and the
// block selection (none when absent).
std::vector<Box> BackgroundBoxes(const ScreenContents& c) {
  std::vector<Box> boxes;
  if (c.playingLine != 0) {
    boxes.push_back(Of({kCursorLineBar.x, kLineHeight * c.playingLine + kCursorLineBar.y,
                        kCursorLineBar.width, kCursorLineBar.height}));
  }
  if (c.selection[0] != 0) boxes.push_back(Of(SelectionBox(c)));
  return boxes;
}

Box HelpPageBox(const ScreenContents& c) {
  Box box = Of(kHelpPageBox);
  for (size_t i = 0; i < c.helpLines.size(); ++i) {
    const int y = kLineHeight * (static_cast<int>(i) + 1);
    const Box key = TextBox(kPatternX, y, c.helpLines[i].key.size());
    const Box action =
        TextBox(kPatternX + kCellWidth * kHelpActionColumn, y, c.helpLines[i].action.size());
    for (const Box& b : {key, action}) {
      box = {std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1),
             std::max(box.y1, b.y1)};
    }
  }
  return box;
}

// At its floor a meter has a colour of its own; above it, one by its height.
int MeterX(int v) { return kMeterLeft + kMeterStep * (v - 1); }
Box MeterBox(int v, int height) {
  return {MeterX(v), kMeterBottom - height, MeterX(v) + kMeterWidth, kMeterBottom};
}

// The rows the pattern moved up by (down when negative) between two frames,
// as far as the screen can move them: 0 when it cannot.
int ScrolledLines(const ScreenContents& was, const ScreenContents& now) {
  const int lines = now.topLine - was.topLine;
  if (lines == 0 || lines > 28 || lines < -28) return 0;
  return was.helpLines.empty() && now.helpLines.empty() ? lines : 0;
}

// The band of the pattern that moves when the pattern scrolls by lines:
// every line but the first, whose top lies on the header bar, and but those
// that come in. The column separator is not in it.
Box ScrollBand(int lines) {
  const int first = lines > 0 ? 1 : 1 - lines;
  const int last = lines > 0 ? kShownLines - 1 - lines : kShownLines - 1;
  return {0, LineY(first), kColumnSeparator.x, LineY(last) + kLineHeight};
}

using Areas = std::vector<Box>;

void AddArea(Areas& areas, const Box& box) {
  const Box b = box.Within(kWholeScreen);
  if (!b.Empty()) areas.push_back(b);
}

// A changed text: where it was and where it is.
void AddText(Areas& areas, const String& was, const String& now, int x, int y) {
  if (was == now) return;
  AddArea(areas, TextBox(x, y, was.size()));
  AddArea(areas, TextBox(x, y, now.size()));
}

// Where now differs from was on a screen that shows was, its pattern band
// already moved by scrolled lines (ScrollBand).
void ChangedAreas(const ScreenContents& was, const ScreenContents& now, int scrolled,
                  Areas& areas) {
  areas.clear();
  if (was.transport != now.transport)
    AddArea(areas, TextBox(kPlayHomeButtons.label.x, kPlayHomeButtons.label.y, 9));
  const int statusX = kHeaderText.x + kCellWidth * kStatusColumn;
  AddText(areas, was.status, now.status, statusX, kHeaderText.y);
  AddText(areas, was.description, now.description, kDescriptionText.x, kDescriptionText.y);
  AddText(areas, was.fileName, now.fileName, kFileNameText.x + kCellWidth, kFileNameText.y);
  AddText(areas, was.layout, now.layout, kLayoutButtons.label.x + kCellWidth * 7,
          kLayoutButtons.label.y);
  AddText(areas, was.switches, now.switches, kVoiceSwitchLabels.x, kVoiceSwitchLabels.y);
  for (size_t i = 0; i < std::size(kPanel); ++i) {
    if (was.panel[i] != now.panel[i])
      AddArea(areas, TextBox(kPanelLabelX, kPanel[i].y,
                             std::char_traits<char16_t>::length(kPanel[i].label) + 2));
  }
  const Box band = scrolled ? ScrollBand(scrolled) : Box{0, 0, 0, 0};
  const int dy = kLineHeight * scrolled;
  if (scrolled || !SameCursor(was, now)) {
    // The cursor stays where it is when the lines under it move: its old
    // pixels moved with them.
    for (const Box& b : CursorBoxes(was)) {
      AddArea(areas, b);
      if (scrolled) AddArea(areas, b.Moved(-dy).Within(band));
    }
    for (const Box& b : CursorBoxes(now)) AddArea(areas, b);
  }
  if (scrolled || was.playingLine != now.playingLine || was.selection != now.selection) {
    for (const Box& b : BackgroundBoxes(was)) {
      AddArea(areas, b);
      if (scrolled) AddArea(areas, b.Moved(-dy).Within(band));
    }
    for (const Box& b : BackgroundBoxes(now)) AddArea(areas, b);
  }
  for (int i = 0; i < kShownLines; ++i) {
    const bool moved = scrolled && band.Meets(PatternLineBox(i));
    if (!SamePatternLine(now, i, was, moved ? i + scrolled : i)) AddArea(areas, PatternLineBox(i));
    if (!SameOrderLine(was, now, i)) AddArea(areas, OrderLineBox(i));
  }
  if (was.helpLines != now.helpLines) {
    if (!was.helpLines.empty()) AddArea(areas, HelpPageBox(was));
    if (!now.helpLines.empty()) AddArea(areas, HelpPageBox(now));
  }
  for (int v = 1; v <= kVoices; ++v) {
    if (was.meters[v] == now.meters[v]) continue;
    AddArea(areas, MeterBox(v, std::max(was.meters[v], now.meters[v])));
  }
}

// The fields of c that ChangedAreas turns into areas.
template <typename Contents>
auto FieldsWithAreas(Contents& c) {
  return std::tie(c.transport, c.status, c.description, c.fileName, c.layout, c.switches, c.panel,
                  c.cursorRow, c.cursorColumn, c.cursorBar, c.barLine, c.playingLine, c.selection,
                  c.fileNameEntry, c.descriptionEntry, c.topLine, c.firstPosition, c.patternCells,
                  c.orderEntries, c.helpLines, c.meters);
}

// True when a field that ChangedAreas does not know changed.
bool ChangedBeyondAreas(const ScreenContents& was, const ScreenContents& now) {
  static ScreenContents probe;
  probe = was;
  FieldsWithAreas(probe) = FieldsWithAreas(now);
  return !(probe == now);
}

// Every area drawn costs a pass over the screen's drawing and a few draw
// calls; a few more pixels cost less. So areas are joined while the box
// around two of them is no more than kJoinSlack pixels larger than both
// (lines one under the other, the meters side by side), and then the two
// that grow least when joined, until no more than kMostAreas are left.
constexpr int kJoinSlack = 2048;
constexpr size_t kMostAreas = 4;

int Pixels(const Box& b) { return (b.x1 - b.x0) * (b.y1 - b.y0); }
Box Around(const Box& a, const Box& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

void JoinAreas(Areas& areas) {
  while (areas.size() > 1) {
    size_t bestI = 0, bestJ = 1;
    int least = 0;
    for (size_t i = 0; i < areas.size(); ++i) {
      for (size_t j = i + 1; j < areas.size(); ++j) {
        const Box& a = areas[i];
        const Box& b = areas[j];
        // Overlapping parts are counted twice: joining them never looks worse.
        const int growth = Pixels(Around(a, b)) - Pixels(a) - Pixels(b);
        if ((i == 0 && j == 1) || growth < least) {
          least = growth;
          bestI = i;
          bestJ = j;
        }
      }
    }
    if (least > kJoinSlack && areas.size() <= kMostAreas) return;
    areas[bestI] = Around(areas[bestI], areas[bestJ]);
    areas.erase(areas.begin() + static_cast<long>(bestJ));
  }
}

// Caught by CaptureScreen from the state; the meters are read, never changed.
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
  // Below its floor only before the first update.
  for (int v = 1; v <= kVoices; ++v) c.meters[v] = std::max(meterLevel[v], 2);
}

// What DrawScreen fills; drawing that lies wholly outside it is left out.
Box clip = kWholeScreen;

bool Shown(const Box& b) { return b.Meets(clip); }

void Text(const String& text, int x, int y) {
  if (Shown(TextBox(x, y, text.size()))) DrawScreenText(text, x, y);
}
void Text(const String& text, ScreenPoint at) { Text(text, at.x, at.y); }

void Fill(const Rgb& c, const ScreenBox& box) {
  if (!Shown(Of(box))) return;
  Color(c);
  DrawRect(box.x, box.y, box.width, box.height);
}

void DrawLevelMeter(int v, int height) {
  if (!Shown(MeterBox(v, height))) return;
  if (height <= 2) {
    Color(kMeterFloor);
  } else {
    SetColor(79 + height, 95 - height, 151 - height);
  }
  DrawRect(MeterX(v), kMeterBottom, kMeterWidth, -height);
}

// Over the pattern area, drawn after the pattern and order lines.
void DrawHelpPage(const std::vector<HelpLine>& lines) {
  Fill(kBlack, kHelpPageBox);
  for (size_t i = 0; i < lines.size(); ++i) {
    int y = kLineHeight * (static_cast<int>(i) + 1);
    Color(lines[i].heading ? kStatus : kText);
    Text(lines[i].key, kPatternX, y);
    Color(kGreyText);
    Text(lines[i].action, kPatternX + kCellWidth * kHelpActionColumn, y);
  }
}

// Draws the screen inside clip: all of it, in the order that decides which
// drawing covers which.
void DrawScreen(const ScreenContents& c) {
  // The background panel covers the whole window: clearing to its colour
  // gives the same picture as a black clear and a full-window rectangle,
  // without filling every pixel twice. A part is filled with it.
  if (clip.x0 == 0 && clip.y0 == 0 && clip.x1 >= kWholeScreen.x1 && clip.y1 >= kWholeScreen.y1) {
    ClearScreen(kBackground.r, kBackground.g, kBackground.b);
  } else {
    Color(kBackground);
    DrawRect(clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0);
  }
  Fill(kHeaderBar, kHeaderBarBox);
  Fill(kBlack, kPatternBackground);
  Fill(kBackground, kColumnSeparator);
  Fill(kPositionBox, kCurrentPositionBox);

  Color(kText);
  Text(u"load save", kLoadSaveButtons.label);
  Text(c.transport == kPlaying ? u"stop home" : u"play home", kPlayHomeButtons.label);
  Text(u"edit undo", kEditUndoButtons.label);
  Text(u"copytrack", kCopyTrackButtons.label);
  Text(u"pastetrck", kPasteTrackButtons.label);
  for (int i = 0; i < 5; ++i)
    Text(FromLatin1(kLogo[i]), kLogoText.x, kLogoText.y + kLineHeight * i);
  Text(u"Description:", kDescriptionLabel);

  Fill(kBlack, kDescriptionBox);
  Fill(kBlack, kFileNameBox);

  Color(kGreyText);
  Text(c.description, kDescriptionText);
  Text(u"POS CHN1  CHN2  CHN3  CHN4  POS ## Status: ", kHeaderText);

  Color(kStatus);
  Text(c.status, kHeaderText.x + kCellWidth * kStatusColumn, kHeaderText.y);

  Color(kText);
  for (size_t i = 0; i < std::size(kPanel); ++i)
    Text(kPanel[i].label + Hex2(c.panel[i]), kPanelLabelX, kPanel[i].y);
  Text(u"Layout " + c.layout, kLayoutButtons.label);

  if (c.playingLine != 0) {
    Fill(kPlayingLine, ScreenBox{kCursorLineBar.x, kLineHeight * c.playingLine + kCursorLineBar.y,
                                 kCursorLineBar.width, kCursorLineBar.height});
  }
  // The bar first, then the cursor " [", which starts one cell before the
  // place of the next character.
  const std::vector<Box> cursor = CursorBoxes(c);
  size_t next = 0;
  if (c.cursorBar) {
    const Box& bar = cursor[next++];
    Fill(kCursorRowBar, ScreenBox{bar.x0, bar.y0, bar.x1 - bar.x0, bar.y1 - bar.y0});
  }
  if (c.selection[0] != 0) Fill(kSelection, SelectionBox(c));
  Color(kCursor);
  for (; next < cursor.size(); ++next) Text(u" [", cursor[next].x0, cursor[next].y0);

  for (int i = 0; i < kShownLines; ++i) {
    const int k = c.topLine + i;
    if (Shown(PatternLineBox(i))) {
      Color(k % kPatternRows % 4 == 0 ? kBeatText : kText);
      DrawScreenText(FormatPatternLine(k, c.patternCells[i]), kPatternX, LineY(i));
    }
    const int p = c.firstPosition + i;
    if (InOrderList(p) && Shown(OrderLineBox(i))) {
      Color(kText);
      DrawScreenText(FormatOrderLine(p, c.orderEntries[i]), kOrderColumnX, LineY(i));
    }
  }
  if (!c.helpLines.empty()) DrawHelpPage(c.helpLines);

  Color(kWhite);
  for (const ScreenPoint& at : kSpinnerDrawingOrder) {
    if (Shown({at.x, at.y, at.x + buttonImage->width, at.y + buttonImage->height}))
      DrawImage(buttonImage, at.x, at.y, 0);
  }

  Color(kText);
  Text(c.switches, kVoiceSwitchLabels);
  Text(u" " + c.fileName, kFileNameText);

  for (int v = 1; v <= kVoices; ++v) DrawLevelMeter(v, c.meters[v]);
}

// This frame's contents and those of the last frame presented.
ScreenContents nextFrame, lastDrawn;
bool drawnOnce = false;
Areas changed;
ScreenRedraws redraws;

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

void UpdateLevelMeters() {
  const int k = patternOffset + currentRow;
  for (int v = 1; v <= kVoices; ++v) {
    if (transportState == kPlaying && voiceEnable[v] != 0.0f && UnitAt(noteTrack[v], k) != u'.') {
      const int32_t digit = UnitAt(volumeTrack[v], k);
      meterLevel[v] = digit >= u'0' && digit <= u'9' ? 8 * (digit - u'0') : 0;
    }
    meterLevel[v] = meterLevel[v] - 2 <= 1 ? 2 : meterLevel[v] - 2;
  }
}

void RenderScreen() {
  CaptureScreen(nextFrame);
  const bool same = drawnOnce && nextFrame == lastDrawn;
  if (same && ScreenKept()) {
    ++redraws.kept;
    return;
  }
  if (!drawnOnce || !ScreenKept() || ChangedBeyondAreas(lastDrawn, nextFrame)) {
    clip = kWholeScreen;
    DrawScreen(nextFrame);
    ++redraws.whole;
  } else {
    int scrolled = ScrolledLines(lastDrawn, nextFrame);
    if (scrolled) {
      const Box band = ScrollBand(scrolled);
      if (MoveScreenArea(band.x0, band.y0, band.x1 - band.x0, band.y1 - band.y0,
                         kLineHeight * scrolled)) {
        ++redraws.scrolled;
      } else {
        scrolled = 0;
      }
    }
    ChangedAreas(lastDrawn, nextFrame, scrolled, changed);
    JoinAreas(changed);
    for (const Box& area : changed) {
      clip = area;
      SetScissor(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
      DrawScreen(nextFrame);
    }
    if (!changed.empty()) SetScissor(0, 0, ScreenWidth(), ScreenHeight());
    ++redraws.inParts;
    clip = kWholeScreen;
  }
  std::swap(nextFrame, lastDrawn);
  drawnOnce = true;
}

const ScreenRedraws& ScreenRedrawCounts() { return redraws; }
