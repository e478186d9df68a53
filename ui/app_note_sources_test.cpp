// MIDI notes fed through the game's MIDI gate, as the MIDI input hands them
// on, and the position layout fed as key events with the characters another
// keyboard layout would type: what the pattern and the preview voice do.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "player/voice.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "storage/dialogs.h"
#include "tests/support/temp_dir.h"
#include "ui/controls.h"
#include "ui/edit_history.h"
#include "ui/editor_state.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

// Answers the export's save chooser with one file.
class ExportTarget : public DialogProvider {
 public:
  explicit ExportTarget(const std::string& path) : path_(FromLatin1(path)) {
    SetDialogProvider(this);
  }
  ~ExportTarget() override { SetDialogProvider(nullptr); }
  String ChooseFile(const String&, const String&, bool, const String&) override { return path_; }
  int ShowMessageBox(const String&, const String&, int) override { return kButtonOk; }

 private:
  String path_;
};

// What one entry leaves behind that a person or the player can tell apart.
struct Outcome {
  std::string cells;  // note, volume, instrument, octave of voice 1 and 2, line 1
  int cursorRow, undoSteps;
  std::u16string lastNoteKey;
  float pitch;
  bool playing;

  bool operator==(const Outcome& o) const {
    return cells == o.cells && cursorRow == o.cursorRow && undoSteps == o.undoSteps &&
           lastNoteKey == o.lastNoteKey && pitch == o.pitch && playing == o.playing;
  }
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << o.cells << " row " << o.cursorRow << " undo " << o.undoSteps << " pitch " << o.pitch
            << (o.playing ? " playing" : " silent");
}

class NoteSourcesTest : public TrackerTest {
 protected:
  void SetUp() override {
    TrackerTest::SetUp();
    app.Update();  // the fresh instrument gets its waveform
  }
  void StartEditing() {
    app.PressKey(KeySpace);
    app.Update();
    ASSERT_EQ(transportState, kEditing);
  }
  void SwitchLayout(int index) {
    while (layoutIndex != index) {
      app.Click(530, 450);
      app.Update();
    }
  }
  std::string Cells(int v, int k) {
    std::string s;
    for (const String* track :
         {&noteTrack[v], &volumeTrack[v], &instrumentTrack[v], &octaveTrack[v]})
      s += static_cast<char>((*track)[k]);
    return s;
  }
  Outcome Observe() {
    return Outcome{Cells(1, 0) + " " + Cells(2, 0),
                   cursorRow,
                   UndoStepCount(),
                   lastNoteKey,
                   TrackerDriver::ChannelPitch(1),
                   TrackerDriver::ChannelPlaying(1)};
  }
  std::string ShownNote(int line) {
    app.Render();
    return app.Line(12 * line, 4, 3);
  }
};

TEST_F(NoteSourcesTest, MidiNoteActsExactlyLikeThePianoKeyOfItsPitch) {
  // In the entry octave 2, MIDI 60 is the key "i", 48 "q", 36 "y", 45 "n".
  const struct {
    bool editing;
    int field;
    int midi;
    const char* typed;
  } cases[] = {
      {true, 1, 60, "i"},  {true, 1, 48, "q"},  {true, 1, 36, "y"}, {true, 1, 45, "n"},
      {false, 1, 60, "i"}, {false, 1, 45, "n"}, {true, 2, 60, "i"},  // a volume field takes no note
  };
  for (const auto& c : cases) {
    Outcome outcome[2];
    for (int source = 0; source < 2; ++source) {
      app.Reset();
      app.Update();
      if (c.editing) StartEditing();
      cursorColumn = c.field;
      if (source == 0) {
        app.Type(c.typed);
      } else {
        app.MidiNoteOn(c.midi);
      }
      app.Update();
      outcome[source] = Observe();
    }
    EXPECT_EQ(outcome[1], outcome[0]) << "MIDI " << c.midi << " against \"" << c.typed << "\"";
  }
}

TEST_F(NoteSourcesTest, MidiNoteOutsideTheEntryOctaveKeepsItsPitch) {
  StartEditing();
  app.MidiNoteOn(12);  // C-0: octave digit 0
  app.MidiNoteOn(76);  // E-5: octave digit 3
  app.MidiNoteOn(11);  // below and above the tracker's range: ignored
  app.MidiNoteOn(77);
  app.Update(4);
  EXPECT_EQ(Cells(1, 0), "y810");
  EXPECT_EQ(Cells(1, 1), "p813");
  EXPECT_EQ(Cells(1, 2), ".000");
  EXPECT_EQ(cursorRow, 3);
  EXPECT_EQ(ShownNote(1), "C-0");
  EXPECT_EQ(ShownNote(2), "E-5");
  EXPECT_EQ(entryOctave, 2);

  // The preview keeps the note's own octave in every later update, and still
  // follows the octave spinner as a typed note's preview does.
  app.PressKey(KeySpace);
  app.Update();
  app.MidiNoteOn(30);  // F#-1: octave digit 1, key "g"
  app.Update();
  float rate = static_cast<float>(std::pow(kPitchBase, -6.0));
  EXPECT_NEAR(TrackerDriver::ChannelPitch(1), rate, 1e-5);
  app.Update(5);
  EXPECT_NEAR(TrackerDriver::ChannelPitch(1), rate, 1e-5);
  ClickUpdates(473 + 24, 360 + 8, 1);  // entry octave 3, applied after the preview step
  ASSERT_EQ(entryOctave, 3);
  app.Update();
  EXPECT_NEAR(TrackerDriver::ChannelPitch(1), 2 * rate, 1e-5);
}

TEST_F(NoteSourcesTest, TypedNotesAndAChordEnterOneNoteAnUpdateTypedFirst) {
  StartEditing();
  app.Type("qw");  // faster than the updates: the second waits
  for (int note : {60, 64, 67}) app.MidiNoteOn(note);
  const char* expected[] = {"C-3", "D-3", "C-4", "E-4", "G-4"};
  for (int k = 0; k < 5; ++k) {
    app.Update();
    EXPECT_EQ(cursorRow, k + 2);
    EXPECT_EQ(ShownNote(k + 1), expected[k]);
    EXPECT_EQ(ShownNote(k + 2), "---");
  }
}

// A note-on while the tracker plays, exports or takes a name neither enters
// nor sounds, then or once the tracker is back to editing.
TEST_F(NoteSourcesTest, MidiNotesDoNothingWhileTheTrackerIsBusyElsewhere) {
  TempDir folder;
  ExportTarget exportTarget(folder.File("busy.wav"));
  const struct {
    const char* busy;
    int startKey, endKey;
    int clickX, clickY;  // a click that starts it, when no key does
  } cases[] = {
      {"playing", KeyF1, KeyF1, 0, 0},
      {"exporting", KeyF4, KeyEscape, 0, 0},
      {"typing a name", 0, KeyEnter, 200, 450},
  };
  for (const auto& c : cases) {
    app.Reset();
    StartEditing();
    if (c.startKey) app.PressKey(c.startKey);
    if (c.clickX) app.Click(c.clickX, c.clickY);
    app.Update();
    app.MidiNoteOn(60);
    app.Update();
    EXPECT_FALSE(TrackerDriver::ChannelPlaying(1)) << c.busy;
    app.PressKey(c.endKey);
    app.Update();
    if (transportState != kEditing) {
      app.PressKey(KeySpace);
      app.Update();
    }
    app.Update(3);
    ASSERT_EQ(transportState, kEditing) << c.busy;
    EXPECT_EQ(Cells(1, 0), ".000") << c.busy;
    EXPECT_EQ(cursorRow, 1) << c.busy;
    EXPECT_EQ(lastNoteKey, u"") << c.busy;
  }
}

TEST_F(NoteSourcesTest, PositionLayoutTakesPianoKeysByPosition) {
  // Key events as a French keyboard sends them: the key code names the
  // position, the character is what the French layout types there.
  const struct {
    int layout;
    int code;  // 0: no key event (a key that has no code)
    bool shift;
    char16_t typed;
    int field;
    const char* cells;  // voice 1, line 1
  } cases[] = {
      {kLayoutPositions, 'Z', false, u'w', 1, "y812"},  // German "y": C
      {kLayoutPositions, 'Q', false, u'a', 1, "q812"},  // German "q": upper C
      {kLayoutPositions, 'Y', false, u'y', 1, "z812"},  // German "z"
      {kLayoutPositions, '2', false, u'é', 1, "2812"},
      {kLayoutPositions, '6', false, u'-', 1, "6812"},  // the position wins over its character
      {kLayoutPositions, 'A', false, u'q', 1, ".000"},  // no piano key there, and no marker
      {kLayoutPositions, 'Z', false, 0, 1, ".000"},     // a press that types nothing (Ctrl+Z)
      {kLayoutPositions, 190, false, u':', 1, ".000"},
      {kLayoutPositions, 0, false, u'<', 1, "<812"},  // markers come from typed characters
      {kLayoutPositions, 190, true, u'.', 1, ".000"},
      {kLayoutPositions, '3', true, u'#', 1, "#000"},  // with Shift a position is no piano key
      {kLayoutPositions, '9', true, u'9', 2, ".900"},  // volume digits from typed characters
      {kLayoutPositions, 'C', false, u'c', 2, ".c00"},
      {kLayoutDe, 'Z', false, u'w', 1, "w812"},  // by character in the other layouts
      {kLayoutUs, 'Z', false, u'w', 1, "w812"},
  };
  for (const auto& c : cases) {
    app.Reset();
    SwitchLayout(c.layout);
    StartEditing();
    cursorColumn = c.field;
    if (c.shift) app.KeyDown(KeyShift);
    if (c.code != 0) {
      app.PressKeyTyping(c.code, c.typed);
    } else {
      app.Type(std::u16string(1, c.typed));
    }
    app.Update();
    if (c.shift) app.KeyUp(KeyShift);
    EXPECT_EQ(Cells(1, 0), c.cells) << "layout " << c.layout << " code " << c.code;
  }
}

TEST_F(NoteSourcesTest, PositionLayoutKeepsPianoKeysTypedFasterThanTheUpdates) {
  SwitchLayout(kLayoutPositions);
  StartEditing();
  app.PressKeyTyping('Z', u'w');  // the German "y" and "q" places on a French map
  app.PressKeyTyping('Q', u'a');
  app.Update(2);
  EXPECT_EQ(Cells(1, 0), "y812");
  EXPECT_EQ(Cells(1, 1), "q812");
  EXPECT_EQ(cursorRow, 3);
}

TEST_F(NoteSourcesTest, PositionLayoutPlaysNoNotesWhileTypingAName) {
  SwitchLayout(kLayoutPositions);
  app.Click(200, 450);  // the file name field
  app.Update();
  ASSERT_EQ(fileNameEntryActive, 1);
  app.PressKeyTyping('Q', u'a');
  app.Update();
  EXPECT_EQ(lastNoteKey, u"");
  EXPECT_FALSE(TrackerDriver::ChannelPlaying(1));
}

}  // namespace
}  // namespace tracker_test
