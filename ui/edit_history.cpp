/*
 * Finds out what changed in the song by comparing it with a private copy, so the editing code
 * never has to report its changes. RecordSongChanges turns the differences into one step and
 * brings the copy up to date; undo and redo put one side of a step back into both the song and the
 * copy and move the step between two stacks. StartNewHistory has to run once a song is in place,
 * or the first comparison would record the whole song as an edit. A byte count shared by both
 * stacks limits the memory used.
 */
#include "ui/edit_history.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "shell/input_device.h"
#include "song/song.h"
#include "ui/controls.h"
#include "ui/editor_state.h"
#include "ui/unsaved_changes.h"

namespace {

// One changed stretch of a sequence: [start, start + before.size()) held
// `before` and holds `after` (the two may differ in length only for a column
// that a damaged file left short).
template <typename Sequence>
struct Run {
  // Holds only the stretch that differs, and both sides of it, so the same run serves undo and
  // redo.
  int start = 0;
  Sequence before, after;
};

using IntRun = Run<std::vector<int>>;
using TextRun = Run<String>;

struct ColumnRun {
  int column = 0;
  TextRun run;
};

struct DescriptionChange {
  int index = 0;
  String before, after;
};

// Where a step's change was: the cursor and instrument to show it.
struct Place {
  int position = 0, line = 1, field = 1, instrument = 0;
};

struct Step {
  std::vector<ColumnRun> cells;
  std::vector<IntRun> order, instruments;  // at most one run each
  std::vector<DescriptionChange> descriptions;
  int lengthBefore = 0, lengthAfter = 0, speedBefore = 0, speedAfter = 0;
  Place where;

  bool Empty() const {
    return cells.empty() && order.empty() && instruments.empty() && descriptions.empty() &&
           lengthBefore == lengthAfter && speedBefore == speedAfter;
  }
  // Tells whether a step may be merged with more typing: it must change this one description and
  // nothing else.
  bool OnlyDescription(int index) const {
    return cells.empty() && order.empty() && instruments.empty() && lengthBefore == lengthAfter &&
           speedBefore == speedAfter && descriptions.size() == 1 && descriptions[0].index == index;
  }
  // An estimate from element counts, two bytes per character. It depends only on the contents, so
  // a step gives back exactly what it added when it is dropped.
  std::size_t Bytes() const {
    std::size_t bytes = sizeof(Step);
    for (const ColumnRun& c : cells)
      bytes += sizeof(ColumnRun) + 2 * (c.run.before.size() + c.run.after.size());
    for (const auto* runs : {&order, &instruments})
      for (const IntRun& r : *runs)
        bytes += sizeof(IntRun) + sizeof(int) * (r.before.size() + r.after.size());
    for (const DescriptionChange& d : descriptions)
      bytes += sizeof(DescriptionChange) + 2 * (d.before.size() + d.after.size());
    return bytes;
  }
};

// The song as it stood after the last step.
struct SongCopy {
  String columns[kColumns];
  std::vector<int> order, instruments;
  String descriptions[kDescriptionCount];
  int lengthRows = 0, speed = 0;

  void Take() {
    for (int c = 0; c < kColumns; ++c) columns[c] = ColumnString(c);
    order.assign(orderList, orderList + kOrderLength);
    instruments.assign(instrumentTable, instrumentTable + kInstrumentTableLength);
    std::copy(instrumentDescriptions, instrumentDescriptions + kDescriptionCount, descriptions);
    lengthRows = songLengthRows;
    speed = ticksPerRow;
  }
};

SongCopy copy;
std::deque<Step> undoSteps, redoSteps;
// The sum of Bytes() over undoSteps and redoSteps. Moving a step between them leaves it unchanged;
// adding, dropping or altering a step must adjust it.
std::size_t bytes = 0;
// The description field was typing into the last step's description.
bool typingDescription = false;

// The stretch where two sequences differ (common start and end left out);
// false when they are equal.
template <typename Sequence>
bool Difference(const Sequence& before, const Sequence& after, Run<Sequence>* run) {
  const std::size_t shorter = std::min(before.size(), after.size());
  std::size_t start = 0;
  while (start < shorter && before[start] == after[start]) ++start;
  // Equal only when the common start covers both sequences; if one is merely longer, its extra
  // tail is the difference.
  if (start == before.size() && start == after.size()) return false;
  std::size_t endBefore = before.size(), endAfter = after.size();
  // Stops at start so that the common end cannot overlap the common start. From "aa" to "aaa"
  // start is 2, before is empty and after is "a". Two separate changes give one run that includes
  // the unchanged elements between them.
  while (endBefore > start && endAfter > start && before[endBefore - 1] == after[endAfter - 1]) {
    --endBefore;
    --endAfter;
  }
  run->start = static_cast<int>(start);
  run->before.assign(before.begin() + start, before.begin() + endBefore);
  run->after.assign(after.begin() + start, after.begin() + endAfter);
  return true;
}

// Puts one side of a run into a sequence that holds the other side.
template <typename Sequence>
void Put(Sequence& target, const Run<Sequence>& run, bool undo) {
  const Sequence& from = undo ? run.after : run.before;
  const Sequence& to = undo ? run.before : run.after;
  if (run.start + from.size() > target.size()) return;  // not the state it was made on
  target.erase(target.begin() + run.start, target.begin() + run.start + from.size());
  target.insert(target.begin() + run.start, to.begin(), to.end());
}

void PutInts(int* target, int count, const IntRun& run, bool undo) {
  // Put may change the length of its target, which a fixed array cannot do, so the work is done on
  // a vector and at most count values are copied back.
  std::vector<int> values(target, target + count);
  Put(values, run, undo);
  std::copy_n(values.begin(), std::min<std::size_t>(values.size(), count), target);
}

// The copy takes what the spinners clamped by themselves: a value the clamp
// changes that the song now holds clamped.
void SettleClamps() {
  const int first = currentInstrument * kInstrumentFields;
  if (first < 0 || first + kInstrumentFields > kInstrumentTableLength) return;
  int fields[kInstrumentFields];
  std::copy_n(copy.instruments.begin() + first, kInstrumentFields, fields);
  int lengthRows = copy.lengthRows, speed = copy.speed;
  ClampPanelFields(fields, lengthRows, speed);
  for (int k = 0; k < kInstrumentFields; ++k) {
    int& kept = copy.instruments[first + k];
    // Both conditions are needed: the clamp changes the old value, and the song now holds exactly
    // the clamped one. With an old length of 0 and a song now at 32 rows, the copy simply takes 32
    // and no undo step arises; any other new value stays a recorded change.
    if (fields[k] != kept && instrumentTable[first + k] == fields[k]) kept = fields[k];
  }
  if (lengthRows != copy.lengthRows && songLengthRows == lengthRows) copy.lengthRows = lengthRows;
  if (speed != copy.speed && ticksPerRow == speed) copy.speed = speed;
}

// The top left of the changed cells, else the cursor; the first changed
// instrument.
Place PlaceOf(const Step& step) {
  Place where{songPosition, cursorRow, cursorColumn, 0};
  if (!step.cells.empty()) {
    int first = step.cells[0].run.start;
    for (const ColumnRun& c : step.cells) first = std::min(first, c.run.start);
    int voice = kVoices;
    // Columns are grouped by kind, so the remainder gives the voice: column 13 is 13 % 4 + 1 =
    // voice 2.
    for (const ColumnRun& c : step.cells) voice = std::min(voice, c.column % kVoices + 1);
    bool noteChanged = false;
    // The first kVoices columns hold the notes, so this asks whether the leftmost changed voice
    // had its note changed; if not, the cursor goes to the voice's second field.
    for (const ColumnRun& c : step.cells) noteChanged = noteChanged || c.column == voice - 1;
    where.field = noteChanged ? 2 * voice - 1 : 2 * voice;
    where.line = first % kPatternRows + 1;
  }
  if (!step.instruments.empty()) where.instrument = step.instruments[0].start / kInstrumentFields;
  if (!step.descriptions.empty()) where.instrument = step.descriptions[0].index;
  return where;
}

void ShowPlace(const Place& where) {
  // During playback the position and cursor are left alone, so an undo does not make the song
  // jump.
  if (transportState != kPlaying) {
    songPosition = where.position;
    patternOffset = PatternOffsetAt(songPosition);
    cursorRow = where.line;
    cursorColumn = where.field;
  }
  // Instrument 0 in a place means that the step touched none, and the current choice stays.
  if (where.instrument >= 1 && where.instrument <= 15) currentInstrument = where.instrument;
}

// Song and copy are changed together. If the copy were left behind, the next RecordSongChanges
// would see the undo as a new edit, record it and clear the redo steps.
void Apply(const Step& step, bool undo) {
  for (const ColumnRun& c : step.cells) {
    Put(ColumnString(c.column), c.run, undo);
    Put(copy.columns[c.column], c.run, undo);
  }
  for (const IntRun& r : step.order) {
    PutInts(orderList, kOrderLength, r, undo);
    Put(copy.order, r, undo);
  }
  for (const IntRun& r : step.instruments) {
    PutInts(instrumentTable, kInstrumentTableLength, r, undo);
    Put(copy.instruments, r, undo);
  }
  for (const DescriptionChange& d : step.descriptions) {
    instrumentDescriptions[d.index] = undo ? d.before : d.after;
    copy.descriptions[d.index] = instrumentDescriptions[d.index];
  }
  songLengthRows = copy.lengthRows = undo ? step.lengthBefore : step.lengthAfter;
  ticksPerRow = copy.speed = undo ? step.speedBefore : step.speedAfter;
  ShowPlace(step.where);
  RecheckSongChanges();
}

void DropOldest() {
  // A single step larger than kHistoryBytes is dropped as well, leaving nothing to undo.
  while (undoSteps.size() > static_cast<std::size_t>(kHistorySteps) ||
         (bytes > kHistoryBytes && !undoSteps.empty())) {
    bytes -= undoSteps.front().Bytes();
    undoSteps.pop_front();
  }
}

void ClearRedo() {
  for (const Step& s : redoSteps) bytes -= s.Bytes();
  redoSteps.clear();
}

}  // namespace

void StartNewHistory() {
  copy.Take();
  undoSteps.clear();
  redoSteps.clear();
  bytes = 0;
  typingDescription = false;
}

void RecordSongChanges() {
  // Has to come before the comparisons, which would otherwise record the clamped values as edits.
  SettleClamps();
  Step step;
  for (int c = 0; c < kColumns; ++c) {
    const String& now = ColumnString(c);
    if (SameText(copy.columns[c], now)) continue;
    ColumnRun changed{c, {}};
    if (Difference(copy.columns[c], now, &changed.run)) step.cells.push_back(std::move(changed));
    copy.columns[c] = now;
  }
  const std::vector<int> order(orderList, orderList + kOrderLength);
  // Shared by both comparisons: Difference overwrites all of it whenever it returns true, and
  // push_back stores a copy.
  IntRun run;
  if (Difference(copy.order, order, &run)) step.order.push_back(run);
  copy.order = order;
  const std::vector<int> instruments(instrumentTable, instrumentTable + kInstrumentTableLength);
  if (Difference(copy.instruments, instruments, &run)) step.instruments.push_back(run);
  copy.instruments = instruments;
  for (int d = 0; d < kDescriptionCount; ++d) {
    if (copy.descriptions[d] == instrumentDescriptions[d]) continue;
    step.descriptions.push_back({d, copy.descriptions[d], instrumentDescriptions[d]});
    copy.descriptions[d] = instrumentDescriptions[d];
  }
  // The old length and speed are taken from the copy before the next line overwrites it.
  step.lengthBefore = copy.lengthRows;
  step.lengthAfter = copy.lengthRows = songLengthRows;
  step.speedBefore = copy.speed;
  step.speedAfter = copy.speed = ticksPerRow;

  const bool typing = descriptionEntryActive != 0;
  if (step.Empty()) {
    // An update without changes keeps the typing state while the field is active, so a pause
    // between characters does not split the step.
    typingDescription = typingDescription && typing;
    return;
  }
  step.where = PlaceOf(step);
  // A new edit makes the undone steps unusable, since their runs fit only the state they were
  // taken from.
  ClearRedo();
  // Typing into one description is one step: the field's click, its
  // characters and the Enter that ends it.
  if (typingDescription && !undoSteps.empty() && step.descriptions.size() == 1 &&
      undoSteps.back().OnlyDescription(step.descriptions[0].index) &&
      step.OnlyDescription(step.descriptions[0].index)) {
    Step& last = undoSteps.back();
    bytes -= last.Bytes();
    // Only the new text is replaced; the text from before the typing began stays, so one undo
    // removes everything typed. The size is subtracted before this and added again after it.
    last.descriptions[0].after = step.descriptions[0].after;
    bytes += last.Bytes();
  } else {
    bytes += step.Bytes();
    undoSteps.push_back(std::move(step));
  }
  // back() is valid because both branches leave at least one step. DropOldest has to follow, as it
  // may empty the list.
  typingDescription = typing && undoSteps.back().descriptions.size() == 1;
  DropOldest();
}

bool UndoSongChange() {
  RecordSongChanges();  // what changed before in this update is a step of its own
  if (undoSteps.empty()) return false;
  Apply(undoSteps.back(), true);
  redoSteps.push_back(std::move(undoSteps.back()));
  undoSteps.pop_back();
  typingDescription = false;
  return true;
}

bool RedoSongChange() {
  // If the song changed earlier in this update, this records the change and clears redoSteps, so
  // the redo then returns false.
  RecordSongChanges();
  if (redoSteps.empty()) return false;
  Apply(redoSteps.back(), false);
  undoSteps.push_back(std::move(redoSteps.back()));
  redoSteps.pop_back();
  typingDescription = false;
  return true;
}

void ApplyUndoRedoKeys() {
  // Stands before the text field test, so the button works during typing while the keys do not.
  if (ClickInside(kEditUndoButtons.Second())) UndoSongChange();
  if (TextFieldActive()) return;  // the keys belong to the field then
  const bool shift = inputDevice->IsKeyHeld(KeyShift);
  if (ControlKeyHit('Z') && !shift) UndoSongChange();
  if (ControlKeyHit('Y') || (ControlKeyHit('Z') && shift)) RedoSongChange();
}

int UndoStepCount() { return static_cast<int>(undoSteps.size()); }
int RedoStepCount() { return static_cast<int>(redoSteps.size()); }
std::size_t HistoryBytes() { return bytes; }
