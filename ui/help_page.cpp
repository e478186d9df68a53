#include "ui/help_page.h"

#include "audio/sound_quality.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "ui/controls.h"
#include "ui/editor_state.h"
#include "ui/pattern_editor.h"

namespace {

// The sound key's row shows the setting in use on the page (the README
// lists the three).
constexpr char kSoundAction[] = "sound clean/chip/classic";

String SoundLine() { return u"sound: " + FromLatin1(SoundQualityName(CurrentSoundQuality())); }

// Every action fits the page: at most kHelpLineWidth - kHelpActionColumn
// characters, keys at most kHelpActionColumn - 1. The row {nullptr,
// nullptr} starts the second page; the first one ends with the piano rows.
// clang-format off
const std::vector<HelpRow> kHelpTable = {
    {"Keys", nullptr},
    {"Space",      "Editing / Standby"},
    {"F1",         "play from start / stop"},
    {"F2",         "play from here / stop"},
    {"F3",         "help pages (Esc closes)"},
    {"F4",         "export to audio file"},
    {"F5 - F8",    "voice 1 - 4 on / off"},
    {"F9 / F10",   "copy / paste track"},
    {"F11 / F12",  "save / load song"},
    {"Tab",        "next voice"},
    {"Left Right", "note / volume field"},
    {"Up Down",    "cursor line"},
    {"PgUp PgDn",  "song position"},
    {"Ins / Bksp", "add / remove position"},
    {"Ctrl+Z / Y", "undo / redo"},
    {"Ctrl +/-",   "zoom in / out"},
    {"Enter",      "end typing in a box"},
    {"0-9 a-f",    "volume digit (Editing)"},
    {"Note field", nullptr},
    {".",          "clear the cell"},
    {"<",          "note off: stop voice"},
    {"+ / #",      "slide down / up"},
    {"-",          "end pattern after row"},
    {"Mouse", nullptr},
    {"cell",       "move the cursor there"},
    {"wheel",      "move the cursor line"},
    {"- / +",      "step a panel value"},
    {"words",      "play home edit undo"},
    {"words",      "copy paste load save"},
    {nullptr, nullptr},
    {"Blocks (Sh = Shift)", nullptr},
    {"Sh+Up/Dn",   "select lines"},
    {"Sh+Lt/Rt",   "select voices"},
    {"drag",       "select cells (mouse)"},
    {"Ctrl+A",     "select the pattern"},
    {"Esc",        "clear the selection"},
    {"Ctrl+C / X", "copy / cut block"},
    {"Ctrl+V",     "paste block"},
    {"Ctrl+Sh+V",  "mix-paste: empty notes"},
    {"Del",        "empty the selection"},
    {"Ctrl+Up/Dn", "transpose a semitone"},
    {"Ctrl+Sh+Up", "octave up (Dn: down)"},
    {"Sh+Ins",     "insert line"},
    {"Sh+Bksp",    "delete line"},
    {"Ctrl+I",     "interpolate volumes"},
    {"Ctrl+D",     "clone pattern"},
    {"Song", nullptr},
    {"Ctrl+Sh+Z",  "redo, as Ctrl+Y"},
    {"Ctrl+N",     "new song"},
    {"Ctrl+S / O", "save / load song"},
    {"Ctrl+Q",     "quit"},
    {"Sh+Tab",     "previous voice"},
    {"Sound and speech", nullptr},
    {"Ctrl+Alt+Q", kSoundAction},
    {"Ctrl+Alt+S", "speech on / off"},
    {"Ctrl+Alt+V", "speech full / short"},
    {"Ctrl+Alt+",  "Space: where am I"},
    {"Play", nullptr},
    {"Sh+F1 / F2", "loop / from cursor"},
    {"Enter",      "play the line, go down"},
    {"Ctrl+F",     "follow on / off (ScrLk)"},
    {"Space",      "record while playing"},
};
// clang-format on

// The column of each note key (kNoteKeys) in the piano drawing: two octaves
// and a half, white keys on the lower line and black keys on the upper one,
// between their neighbours.
// clang-format off
constexpr int kPianoColumn[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12,
                                15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 29, 30, 31, 32, 33};
// clang-format on

// C#, D#, F#, G# and A#.
bool IsBlackKey(int semitone) {
  int pitchClass = semitone % 12;
  return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 ||
         pitchClass == 10;
}

String Upper(const char* text) {
  String out = FromLatin1(text);
  for (char16_t& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return out;
}

}  // namespace

const std::vector<HelpRow>& HelpTable() { return kHelpTable; }

std::vector<HelpLine> HelpPageLines() { return HelpPageLines(helpPageOpen > 1 ? 2 : 1); }

std::vector<HelpLine> HelpPageLines(int page) {
  std::vector<HelpLine> lines;
  int rowPage = 1;
  for (const HelpRow& row : kHelpTable) {
    if (row.key == nullptr) {
      ++rowPage;
      continue;
    }
    if (rowPage != page) continue;
    if (row.action == nullptr)
      lines.push_back({Upper(row.key), String(), true});
    else if (row.action == kSoundAction)
      lines.push_back({FromLatin1(row.key), SoundLine(), false});
    else
      lines.push_back({FromLatin1(row.key), FromLatin1(row.action), false});
  }
  if (page != 1) return lines;
  lines.push_back({u"PIANO", u"Layout " + layoutName + u", octave OCT", true});
  String black(kHelpLineWidth, u' '), white(kHelpLineWidth, u' ');
  for (int j = 0; kNoteKeys[j]; ++j)
    (IsBlackKey(j) ? black : white)[kPianoColumn[j]] = TypedKeyOfNote(kNoteKeys[j]);
  lines.push_back({black, String()});
  lines.push_back({white, String()});
  return lines;
}

void ToggleHelpPage() {
  if (KeyHit(KeyF3))
    helpPageOpen = helpPageOpen < kHelpPages ? helpPageOpen + 1 : 0;
  else if (KeyHit(KeyEscape))
    helpPageOpen = 0;
}
