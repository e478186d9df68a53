// Where everything on the tracker screen is: what is drawn where, and the
// rectangles the mouse hits. One line per region, in the order the screen
// shows them, top to bottom. The screen (ui/screen.cpp) draws from these
// lines and the controls, the editor steps and the text fields test the
// pointer against them, so moving a control is a change of one line here.
// Pixel coordinates of the 640 x 475 window, y downwards; constants only.
#pragma once

// A pen position (text) or the top-left corner of a graphic.
struct ScreenPoint {
  int x, y;
};

// A filled rectangle: top-left corner and size.
struct ScreenBox {
  int x, y, width, height;
};

// Where a click counts: left < x < right and top < y < bottom (open intervals).
struct HitBox {
  int left, right, top, bottom;
};

// The screen is a grid of text cells.
constexpr int kCellWidth = 11;
constexpr int kLineHeight = 12;

// A word button ("play", "load", "on", ...): 54 x 16 pixels from (left, top).
constexpr int kWordButtonWidth = 54;
constexpr HitBox WordButton(int left, int top) {
  return {left, left + kWordButtonWidth, top, top + 16};
}

// Two word buttons side by side under one nine-character label ("play home"):
// the first at (left, top), the second a button's width further right.
struct ButtonPair {
  ScreenPoint label;
  int left, top;
  constexpr HitBox First() const { return WordButton(left, top); }
  constexpr HitBox Second() const { return WordButton(left + kWordButtonWidth, top); }
};

// A spinner graphic (button1.png) at a point: a click on its left half steps
// the value down, on its right half up.
constexpr HitBox SpinnerMinus(ScreenPoint at) { return {at.x, at.x + 16, at.y + 2, at.y + 14}; }
constexpr HitBox SpinnerPlus(ScreenPoint at) { return {at.x + 16, at.x + 32, at.y + 2, at.y + 14}; }

// --- The header line ---
constexpr ScreenBox kHeaderBarBox{2, 0, 640, 14};
constexpr ScreenPoint kHeaderText{0, -1};  // column titles, then the status text
constexpr int kStatusColumn = 43;
constexpr ScreenPoint kPatternSpinner{385, 12};  // pattern number of the current position

// --- The pattern and the order column ---
constexpr ScreenBox kPatternBackground{2, 14, 380, 385};
constexpr ScreenBox kColumnSeparator{303, 14, 2, 387};
constexpr ScreenBox kCurrentPositionBox{305, 14, 77, 12};
// 32 text lines, line n (1..32) at y = kLineHeight * n: the pattern from
// x = kPatternX, the order list from x = kOrderColumnX.
constexpr int kPatternX = 0;
constexpr int kOrderColumnX = 297;
// The field cursor " [" of cursor column c (1..8) at x = kFieldCursorStep * c.
constexpr int kFieldCursorStep = 33;
// The bar behind the cursor's line while Editing, y below the line's text.
constexpr ScreenBox kCursorLineBar{0, 2, 303, 12};
// The pattern lines under the mouse, left of the divider: line n (1..32) is
// kLineHeight * n <= y < kLineHeight * (n + 1), text column c is
// kCellWidth * c <= x < kCellWidth * (c + 1).
constexpr HitBox kPatternLines{0, 303, 12, 396};
// The help page (F3) covers the pattern area and the window's edge left of
// it, where a pattern line's first character begins; its lines lie on the
// pattern's, its actions start at text column kHelpActionColumn.
constexpr ScreenBox kHelpPageBox{0, 14, 382, 385};
constexpr int kHelpActionColumn = 11;

// --- The instrument panel ---
constexpr ScreenPoint kLogoText{425, 40};  // five lines
constexpr ScreenPoint kDescriptionLabel{442, 106};
constexpr ScreenBox kDescriptionBox{394, 122, 236, 18};
constexpr ScreenPoint kDescriptionText{396, 123};
constexpr HitBox kDescriptionField{396, 776, 122, 136};
// Panel lines: label and value at (kPanelLabelX, y), the spinner at (x, y).
constexpr int kPanelLabelX = 385;
constexpr ScreenPoint kInstrumentSpinner{561, 144};
constexpr ScreenPoint kWavSpinner{561, 168};
constexpr ScreenPoint kPwmSpinner{561, 180};
constexpr ScreenPoint kSweepSpinner{561, 192};
constexpr ScreenPoint kEnvSpinner{561, 204};
constexpr ScreenPoint kE2pSpinner{561, 216};
constexpr ScreenPoint kArp1Spinner{561, 228};
constexpr ScreenPoint kArp2Spinner{593, 228};
constexpr ScreenPoint kArpSpeedSpinner{561, 240};
constexpr ScreenPoint kAmountSpinner{561, 252};

// --- Transport, meters and the song panel ---
constexpr ButtonPair kPlayHomeButtons{{520, 323}, 516, 320};  // "play"/"stop", "home"
constexpr ButtonPair kEditUndoButtons{{520, 343}, 516, 338};
// Level meter of voice v: kMeterWidth wide, rising from kMeterBottom at
// x = kMeterLeft + kMeterStep * (v - 1).
constexpr int kMeterLeft = 407, kMeterStep = 22, kMeterWidth = 16, kMeterBottom = 348;
constexpr ScreenPoint kOctaveSpinner{473, 360};
constexpr ButtonPair kCopyTrackButtons{{520, 363}, 516, 361};  // both halves copy
constexpr ScreenPoint kSpeedSpinner{473, 372};
constexpr ButtonPair kPasteTrackButtons{{520, 383}, 516, 381};  // both halves paste
constexpr ScreenPoint kLengthSpinner{473, 384};

// --- The voice switches ---
// "on"/"off" under each voice's column, one text line from kVoiceSwitchLabels;
// voice v's button is VoiceSwitch(v).
constexpr ScreenPoint kVoiceSwitchLabels{0, 408};
constexpr HitBox VoiceSwitch(int v) { return WordButton(44 + 66 * (v - 1), 410); }

// --- The bottom line ---
constexpr ScreenBox kFileNameBox{4, 440, 385, 18};
constexpr ScreenPoint kFileNameText{0, 441};  // drawn after one space
constexpr HitBox kFileNameField{0, 380, 443, 457};
constexpr ButtonPair kLoadSaveButtons{{391, 441}, 387, 442};
constexpr ButtonPair kLayoutButtons{{520, 440}, 516, 442};  // both halves switch
