// The help page: F3 lays the tracker's keys over the pattern area (the key
// table, the piano rows of the current keyboard layout, the note-field
// characters and what the mouse does); F3 again shows the second page (the
// block and song keys), F3 once more or Escape takes it away.
// The rows come from one table, which the README's key tables repeat word
// for word. Toggled by c_SoundEngine::Update in every transport state, drawn
// by the screen; main thread only.
#pragma once

#include <vector>

#include "runtime/text.h"
#include "ui/regions.h"

// One row of the help table; a row without an action starts a section and
// names it, a row without a key starts the next page.
struct HelpRow {
  const char* key;
  const char* action;
};

const std::vector<HelpRow>& HelpTable();

// One text line of the page as drawn: a section heading, or a key and what
// it does (the action starts at column kHelpActionColumn of ui/regions.h).
struct HelpLine {
  String key, action;
  bool heading = false;

  bool operator==(const HelpLine& other) const {
    return key == other.key && action == other.action && heading == other.heading;
  }
};

// The page holds as many lines as the pattern (y = 12 + 12 i) and as many
// characters as fit left of the panel.
constexpr int kHelpLineCount = 32;
constexpr int kHelpLineWidth = 34;

constexpr int kHelpPages = 2;

// The lines of page 1 or 2: the table's sections in upper-case headings, on
// page 1 with the piano rows of the current layout after them.
std::vector<HelpLine> HelpPageLines(int page);
// Those of the open page (helpPageOpen; page 1 while it is closed).
std::vector<HelpLine> HelpPageLines();

// F3 opens the first page, then the second, then closes; Escape closes.
void ToggleHelpPage();
