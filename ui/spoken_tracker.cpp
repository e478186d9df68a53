/*
 * Speaks what changes on the tracker's screen by comparing two snapshots of the editor state.
 * StartSpeech runs once at start-up and decides whether speech is on. In each update
 * SpeechKeysStep has to come before the editor's steps, because it takes key hits that they would
 * otherwise act on, and SpeakChanges after them, because it compares the result with the snapshot
 * kept from the update before. The two share flags that force a text to be said again, and the
 * second clears them. Everything spoken goes through Say, which is silent while speech is off.
 */
#include "ui/spoken_tracker.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "shell/game.h"
#include "shell/input_device.h"
#include "shell/screen_reader_setting.h"
#include "shell/speech_output.h"
#include "song/song.h"
#include "storage/dialogs.h"
#include "ui/block_selection.h"
#include "ui/controls.h"
#include "ui/editor_state.h"
#include "ui/help_page.h"
#include "ui/remembered_settings.h"
#include "ui/spoken_text.h"

namespace {

// Null until speech is first turned on or SetSpeechOutput supplies one; it may be closed and
// opened again, but is not deleted here.
SpeechOutput* output = nullptr;
bool startSpeech = false;  // --speech
bool speechOn = false;
bool shortVerbosity = false;
// Kept apart from speechOn: a failed server or the --speech option changes what happens now, but
// not the choice that is written to the settings. A value of -1 means that no choice was made.
SpeechSettings chosen;  // what the settings keep
int helpReadLine = -1;  // the help line read last, -1 before the first
bool statusAgain = false;
bool positionAgain = false;  // Insert or Backspace, which may change nothing visible

// What the screen shows that speech reads, after one update.
struct Seen {
  int transport = 0, line = 0, column = 1, position = 0, instrument = 1;
  int cellIndex = 0;
  CellChars cell;
  std::array<int, kOrderLength> order{};
  std::array<int, 11> panel{};  // in the order of PanelValue
  // Voices count from 1, so there is one element more and index 0 stays unused.
  std::array<float, kVoices + 1> voices{};
  String status, fileName, description, layout;
  bool fileEntry = false, descriptionEntry = false, help = false;
  bool selection = false;
  SelectionRect selected;
};
Seen last;
// False until a first snapshot exists, so that the state at start-up is not read out as a series
// of changes.
bool haveLast = false;

void Say(const String& text) {
  if (!speechOn || output == nullptr || text.empty()) return;
  // A new text cuts off the one before, so fast cursor movement does not build up a queue of old
  // lines.
  output->Cancel();
  output->Speak(text);
}

SpeechOutput& Output() {
  if (output == nullptr) output = new KoSpeechOutput();  // lives as long as the process
  return *output;
}

void TurnOn() {
  Output().TakeFailure();  // one from before was said already, or was of speech turned off
  output->Open();
  // Must be set before Say, which speaks only while it is true; TurnOff keeps the opposite order
  // for the same reason.
  speechOn = true;
  Say(u"Speech on");
}

void TurnOff() {
  Say(u"Speech off");
  if (output != nullptr) output->Close();
  speechOn = false;
}

void PrintLine(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// A server that is not there, or went away: one line, "No speech", silence.
void CheckOutput() {
  if (output == nullptr) return;
  const String failure = output->TakeFailure();
  // The failure is taken even while speech is off and then dropped, without a message.
  if (failure.empty() || !speechOn) return;
  PrintLine("kvtr: no speech (" + EncodeUtf8(failure) + "); Ctrl+Alt+S tries again");
  speechOn = false;
  statusText = u"No speech";
}

char16_t CharAtCell(const String& column, int k) {
  // An index before the start or past the end gives '0' instead of reading outside the string.
  return k >= 0 && static_cast<size_t>(k) < column.size() ? column[k] : u'0';
}

CellChars CellAt(int voice, int k) {
  CellChars cell;
  cell.note = CharAtCell(noteTrack[voice], k);
  cell.octave = CharAtCell(octaveTrack[voice], k);
  cell.volume = CharAtCell(volumeTrack[voice], k);
  cell.instrument = CharAtCell(instrumentTrack[voice], k);
  return cell;
}

// Each voice has two cursor columns, the odd one for its note and the even one for its volume:
// columns 1 and 2 belong to voice 1, columns 3 and 4 to voice 2.
int VoiceOfColumn(int column) { return (column + 1) / 2; }
bool NoteField(int column) { return column % 2 == 1; }

int Field(int f) { return instrumentTable[currentInstrument * kInstrumentFields + f]; }

Seen Look() {
  Seen now;
  now.transport = transportState;
  // cursorRow counts from 1 and the spoken line from 0, hence the - 1; the remainder keeps the
  // line within its pattern.
  now.line = (currentRow + cursorRow - 1) % kPatternRows;
  now.column = cursorColumn;
  now.position = songPosition;
  now.instrument = currentInstrument;
  now.cellIndex = patternOffset + currentRow + cursorRow - 1;
  now.cell = CellAt(VoiceOfColumn(cursorColumn), now.cellIndex);
  for (int p = 0; p < kOrderLength; ++p) now.order[p] = orderList[p];
  // The order must match PanelValue, because Change turns the index into that enum. One sweep
  // field holds two values: 71 gives SWP 71 / 16 = 4 and AMT 71 % 16 = 7. The two arpeggio fields
  // are joined the other way, 4 and 7 into 4 * 16 + 7 = 71, read as "47".
  now.panel = {entryOctave,
               ticksPerRow,
               songLengthRows / kPatternRows,
               Field(kWavField),
               Field(kPwmField),
               Field(kSweepAmountField) / 16,
               Field(kEnvField),
               Field(kE2pField),
               Field(kArp1Field) * 16 + Field(kArp2Field),
               Field(kArpSpeedField),
               Field(kSweepAmountField) % 16};
  for (int v = 1; v <= kVoices; ++v) now.voices[v] = voiceEnable[v];
  now.status = statusText;
  now.fileName = songFileName;
  now.description = instrumentDescriptions[currentInstrument];
  now.layout = layoutName;
  now.fileEntry = fileNameEntryActive != 0;
  now.descriptionEntry = descriptionEntryActive != 0;
  now.help = helpPageOpen != 0;
  now.selection = SelectionActive();
  // Filled in only while a selection is active, so readers must test the selection flag first.
  if (now.selection) now.selected = CurrentSelection();
  return now;
}

bool SelectionChanged(const SelectionRect& a, const SelectionRect& b) {
  return a.anchorLine != b.anchorLine || a.endLine != b.endLine || a.anchorVoice != b.anchorVoice ||
         a.endVoice != b.endVoice;
}

// The cell under the cursor as the field reads it.
String CursorFieldText(const Seen& s) {
  return NoteField(s.column) ? SpokenCell(s.cell) : SpokenVolume(s.cell.volume);
}

String WhereAmI() {
  // Looks afresh instead of using the last snapshot, so the answer holds even before the first
  // SpeakChanges.
  const Seen s = Look();
  const int v = VoiceOfColumn(s.column);
  return SpokenTransport(s.transport) + u", " + SpokenPosition(s.position, s.order[s.position]) +
         u", " + LinePrefix(s.line) + VoicePrefix(v) + CursorFieldText(s) + u", " + u"current " +
         SpokenInstrument(s.instrument, s.description);
}

// These three repeat what a change of transport already says in its own words, so Change leaves
// them out.
bool IsTransportStatus(const String& status) {
  return status == u"Playing..." || status == u"Editing..." || status == u"Standby...";
}

// The status as said: the play modes' texts in words ("looping pattern 02",
// "recording"), the others as shown.
String SpokenStatus(const String& status) {
  const String looping = u"Looping pattern ";
  if (status.compare(0, looping.size(), looping) == 0)
    return u"looping pattern " + status.substr(looping.size());
  if (status == u"Recording...") return u"recording";
  return status;
}

String Joined(const String& a, const String& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + u", " + b;
}

// Typing into a text field: the character typed, the text when it ends.
String FieldChange(const String& name, bool wasActive, bool active, const String& before,
                   const String& after) {
  if (!wasActive && !active) return String();
  // A field that opens says its name and what it already holds, or the name alone when it is
  // empty.
  if (!wasActive) return Joined(name, after.empty() ? String() : SpokenFieldText(after));
  if (!active) return SpokenFieldText(after);
  // Exactly one character added at the end counts as typing and is said alone; any other edit,
  // such as a deletion, reads the whole text.
  if (after.size() == before.size() + 1 && after.compare(0, before.size(), before) == 0)
    return SpokenChar(after.back());
  if (after != before) return SpokenFieldText(after);
  return String();
}

// What an update changed, most telling first; "" when nothing to say.
String Change(const Seen& was, const Seen& now) {
  String heard;
  // A text field that starts taking characters holds the transport in
  // Standby: the field is what the person wants to hear of.
  const bool fieldStarts =
      (now.fileEntry && !was.fileEntry) || (now.descriptionEntry && !was.descriptionEntry);
  if (now.transport != was.transport && !fieldStarts) {
    if (now.transport == kPlaying)
      heard = u"playing";
    else if (was.transport == kPlaying)
      heard = u"stopped";
    else
      heard = SpokenTransport(now.transport);
  }
  if ((statusAgain || IsNewStatus(was.status, now.status)) && !IsTransportStatus(now.status))
    heard = Joined(heard, SpokenStatus(now.status));
  // While the song plays, only transport and status are spoken; the cursor, cells and panel change
  // in silence.
  if (!heard.empty() || now.transport == kPlaying) return heard;

  if (was.help != now.help) return now.help ? u"help, Up and Down read it" : u"help closed";
  String typed =
      FieldChange(u"file name", was.fileEntry, now.fileEntry, was.fileName, now.fileName);
  if (typed.empty())
    typed = FieldChange(u"description", was.descriptionEntry, now.descriptionEntry, was.description,
                        now.description);
  // An open field ends the search even when nothing was typed, so nothing else interrupts the
  // typing.
  if (!typed.empty() || now.fileEntry || now.descriptionEntry) return typed;

  // A note or digit entered where the cursor was (the cursor moves on).
  if (now.instrument == was.instrument) {
    const CellChars edited = CellAt(VoiceOfColumn(was.column), was.cellIndex);
    if (edited != was.cell)
      return NoteField(was.column) ? SpokenNote(edited.note, edited.octave)
                                   : SpokenVolume(edited.volume);
  }
  if (now.position != was.position || now.order != was.order || positionAgain)
    return SpokenPosition(now.position, now.order[now.position]);
  if (now.selection && (!was.selection || SelectionChanged(was.selected, now.selected))) {
    const SelectionRect& r = now.selected;
    return SpokenSelection(
        std::min(r.anchorLine, r.endLine) - 1, std::max(r.anchorLine, r.endLine) - 1,
        std::min(r.anchorVoice, r.endVoice), std::max(r.anchorVoice, r.endVoice));
  }
  if (now.line != was.line || now.column != was.column) {
    String prefix;
    // Only the part that moved is announced before the field, and short verbosity leaves out even
    // that.
    if (!shortVerbosity) {
      if (now.line != was.line) prefix += LinePrefix(now.line);
      if (now.column != was.column) prefix += VoicePrefix(VoiceOfColumn(now.column));
    }
    return prefix + CursorFieldText(now);
  }
  if (now.instrument != was.instrument) return SpokenInstrument(now.instrument, now.description);
  // Only the first changed value is said, in the order of PanelValue.
  for (size_t i = 0; i < now.panel.size(); ++i)
    if (now.panel[i] != was.panel[i])
      return SpokenPanelValue(static_cast<PanelValue>(i), now.panel[i]);
  for (int v = 1; v <= kVoices; ++v)
    if (now.voices[v] != was.voices[v])
      return VoicePrefix(v) + (now.voices[v] != 0.0f ? u"on" : u"off");
  if (now.layout != was.layout) return u"layout " + now.layout;
  return String();
}

// Up and Down step through the help page's lines while it is open; the
// cursor under the page stays where it is.
void ReadHelpPage() {
  if (!helpPageOpen || !speechOn) {
    // Closing the page or turning speech off starts the reading over, so the next Down reads the
    // first line.
    helpReadLine = -1;
    return;
  }
  const int steps = inputDevice->KeyHits(KeyDown) - inputDevice->KeyHits(KeyUp);
  // The hits are used up here so that the cursor steps later in the update do not move the cursor
  // under the page.
  inputDevice->keyHitCount[KeyUp] = inputDevice->keyHitCount[KeyDown] = 0;
  repeatUpCount = repeatDownCount = 0;  // held arrows do not repeat into the pattern
  if (steps == 0) return;
  const std::vector<HelpLine> lines = HelpPageLines();
  helpReadLine += steps;
  // Stops at both ends without wrapping; Up as the first key goes from -1 to -2 and reads the
  // first line.
  if (helpReadLine < 0) helpReadLine = 0;
  if (helpReadLine >= static_cast<int>(lines.size())) helpReadLine = lines.size() - 1;
  const HelpLine& line = lines[helpReadLine];
  String key = line.key;
  // The piano rows are spaced out for the eye.
  while (!key.empty() && key.back() == u' ') key.pop_back();
  while (!key.empty() && key.front() == u' ') key.erase(key.begin());
  Say(line.action.empty() ? key : key + u", " + line.action);
}

void OnDialogOpening(const String& title, const String& text) { Say(SpokenDialog(title, text)); }

}  // namespace

void SetStartSpeech(bool on) { startSpeech = on; }

void SetSpeechOutput(SpeechOutput* replacement) {
  // The old output is closed but not deleted. The replacement is not opened here; that happens in
  // TurnOn.
  if (output != nullptr && output != replacement) output->Close();
  output = replacement;
}

bool SpeechOn() { return speechOn; }
bool ShortVerbosity() { return shortVerbosity; }

void StartSpeech() {
  SetDialogOpeningHook(OnDialogOpening);
  chosen = ParseSpeechSettings(currentGame->LoadStateText());
  shortVerbosity = chosen.verbosity == 1;
  // The --speech option wins over a stored "off". The desktop's screen reader is asked only when
  // the settings hold no choice, so a stored "off" also keeps speech off beside a running reader.
  bool on =
      startSpeech || chosen.speech == 1 || (chosen.speech == -1 && DesktopScreenReaderEnabled());
  haveLast = false;
  helpReadLine = -1;
  statusAgain = positionAgain = false;
  if (speechOn && output != nullptr) output->Close();
  speechOn = false;
  if (on) TurnOn();
}

void SpeechKeysStep() {
  CheckOutput();
  if (ControlAltKeyHit('S')) {
    if (speechOn)
      TurnOff();
    else
      TurnOn();
    // Only the key changes the stored choice; an output that fails later leaves it as it is.
    chosen.speech = speechOn ? 1 : 0;
    RememberSettings();
  }
  if (ControlAltKeyHit('V')) {
    shortVerbosity = !shortVerbosity;
    chosen.verbosity = shortVerbosity ? 1 : 0;
    Say(shortVerbosity ? u"short" : u"full");
    RememberSettings();
  }
  if (ControlAltKeyHit(KeySpace)) {
    inputDevice->keyHitCount[KeySpace] = 0;  // not the Editing / Standby switch
    Say(WhereAmI());
  }
  // Only noted here, as the order list is edited later in the update; SpeakChanges then says the
  // position even if it looks the same.
  if (!TextFieldActive() && (KeyHit(KeyInsert) || KeyHit(KeyBackspace))) positionAgain = true;
  ReadHelpPage();
}

void SpeakChanges() {
  CheckOutput();
  Seen now = Look();
  if (haveLast && speechOn) Say(Change(last, now));
  // The snapshot is kept even while speech is off, so turning it on does not read out everything
  // changed in the meantime.
  last = std::move(now);
  haveLast = true;
  statusAgain = positionAgain = false;
}

// For an action whose status may come out the same as before, such as saving twice; the flag lasts
// until the next SpeakChanges.
void SpeakStatusAgain() { statusAgain = true; }

String SpeechSettingsLines() {
  String lines;
  // A choice never made writes no line, so the next start still follows the desktop.
  if (chosen.speech != -1) lines += chosen.speech == 1 ? u"speech=on\n" : u"speech=off\n";
  if (chosen.verbosity != -1)
    lines += chosen.verbosity == 1 ? u"verbosity=short\n" : u"verbosity=full\n";
  return lines;
}

SpeechSettings ParseSpeechSettings(const String& text) {
  SpeechSettings settings;
  if (!ParseSettings(text).problem.empty()) return settings;  // damaged: the defaults
  size_t start = 0;
  // Takes the text line by line, with or without a carriage return or a final line break. Unknown
  // lines are passed over, and of two lines for the same setting the later one counts.
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == String::npos) end = text.size();
    String line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (line == u"speech=on") settings.speech = 1;
    if (line == u"speech=off") settings.speech = 0;
    if (line == u"verbosity=short") settings.verbosity = 1;
    if (line == u"verbosity=full") settings.verbosity = 0;
  }
  return settings;
}
