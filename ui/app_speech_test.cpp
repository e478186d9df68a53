// The spoken tracker in-process: key presses, clicks and typed text through
// the game's gates, and what the tracker asked its speech output to say,
// recorded in place of the speech server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/input_device.h"
#include "shell/speech_output.h"
#include "song/song.h"
#include "storage/dialogs.h"
#include "tests/support/temp_dir.h"
#include "ui/editor_state.h"
#include "ui/regions.h"
#include "ui/spoken_tracker.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

// Every call in order: "open", "close", "cancel", or the text spoken.
class RecordedSpeech : public SpeechOutput {
 public:
  void Open() override { calls.push_back("open"); }
  void Close() override { calls.push_back("close"); }
  void Cancel() override { calls.push_back("cancel"); }
  void Speak(const String& text) override { calls.push_back(EncodeUtf8(text)); }
  // Hands over the failure and clears it, so a failure set once by a test is reported once; the
  // next call returns an empty string.
  String TakeFailure() override {
    String f = failure;
    failure.clear();
    return f;
  }
  // Swaps the record out, leaving it empty, so each check sees only what was said since the one
  // before. A test with no interest in some speech calls this and drops the result.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(calls);
    return taken;
  }
  std::vector<std::string> calls;
  String failure;
};

// The dialogs answer at once; each remembers what had been said when it opened.
class ListeningDialogs : public DialogProvider {
 public:
  // Keeps a reference to the recorder, which has to outlive the dialogs.
  explicit ListeningDialogs(RecordedSpeech& speech) : speech_(speech) {}
  String ChooseFile(const String&, const String&, bool, const String&) override {
    // The last call recorded is the text itself, since a text comes after its "cancel". An empty
    // string stands for nothing said so far.
    saidBefore.push_back(speech_.calls.empty() ? "" : speech_.calls.back());
    return String();
  }
  int ShowMessageBox(const String&, const String&, int) override {
    saidBefore.push_back(speech_.calls.empty() ? "" : speech_.calls.back());
    return kButtonCancel;
  }
  std::vector<std::string> saidBefore;

 private:
  RecordedSpeech& speech_;
};

using Said = std::vector<std::string>;

// Puts the recorder in place of the speech output around each test. The tests drive the tracker
// with keys and clicks, one update per step, then compare the complete list of calls, so an extra
// or missing text fails as much as a wrong one.
class SpeechTest : public TrackerTest {
 protected:
  void SetUp() override {
    // Set before the base class starts or resets the tracker, so that the calls made during the
    // reset reach this recorder and can be dropped below.
    SetSpeechOutput(&speech);
    TrackerTest::SetUp();
    speech.Take();  // the last test's speech closed by the reset
  }
  void TearDown() override {
    // The recorder dies with the fixture and a dialog provider with its test body, so neither
    // pointer may stay behind for the next test.
    SetSpeechOutput(nullptr);
    SetDialogProvider(nullptr);
  }
  // Ctrl + Alt + key, then one update.
  void ControlAlt(int key) {
    // Both modifiers stay down until after the update, which has to see them together with the
    // key.
    app.KeyDown(KeyControl);
    app.KeyDown(KeyAlt);
    app.PressKey(key);
    app.Update();
    app.KeyUp(KeyAlt);
    app.KeyUp(KeyControl);
  }
  void Press(int key) {
    app.PressKey(key);
    app.Update();
  }
  // The key is a toggle, so this may be called only while speech is off. It also empties the
  // record. A failed ASSERT here leaves only this helper; the test itself goes on.
  void TurnOn() {
    ControlAlt('S');
    ASSERT_EQ(speech.Take(), Said({"open", "cancel", "Speech on"}));
  }
  // Each text of `texts` preceded by the cancel of what was still speaking.
  static Said Each(const std::vector<std::string>& texts) {
    // Each({"a", "b"}) gives cancel, a, cancel, b. Lists that hold "open" or "close" are written
    // out with Said instead.
    Said calls;
    for (const std::string& t : texts) {
      calls.push_back("cancel");
      calls.push_back(t);
    }
    return calls;
  }

  RecordedSpeech speech;
};

TEST_F(SpeechTest, OffUntilTheKeyWhichIsRemembered) {
  app.Update();
  Press(KeyDown);
  EXPECT_EQ(speech.Take(), Said());
  EXPECT_FALSE(SpeechOn());

  TurnOn();
  EXPECT_EQ(TempDir::Read(TrackerDriver::StateFile()), "kvtr settings\nlayout=DE\nspeech=on\n");
  Press(KeyDown);
  EXPECT_EQ(speech.Take(), Each({"line 02, empty"}));

  TrackerDriver::Restart();  // a new run
  EXPECT_TRUE(SpeechOn());
  // The old run's output is closed before the new one opens, and the setting read back from the
  // file is announced without a key.
  EXPECT_EQ(speech.Take(), Said({"close", "open", "cancel", "Speech on"}));

  ControlAlt('S');
  // "Speech off" has to come before the close, or it could not be heard.
  EXPECT_EQ(speech.Take(), Said({"cancel", "Speech off", "close"}));
  EXPECT_FALSE(SpeechOn());
  Press(KeyDown);
  EXPECT_EQ(speech.Take(), Said());
  TrackerDriver::Restart();
  EXPECT_FALSE(SpeechOn());
  EXPECT_EQ(TempDir::Read(TrackerDriver::StateFile()), "kvtr settings\nlayout=DE\nspeech=off\n");
}

TEST_F(SpeechTest, MovesAndEntriesAreSpokenEachCancellingTheLast) {
  app.Update();
  TurnOn();
  // The steps share one cursor, so their order matters: Tab goes to voice 2 and the following rows
  // stay there. A text names only what changed, a line or a voice, followed by the cell.
  const struct {
    int key;
    const char* spoken;
  } steps[] = {
      {KeyDown, "line 01, empty"},
      {KeyTab, "voice 2, empty"},
      {KeyRight, "voice 2, volume 0"},
      {KeyLeft, "voice 2, empty"},
      {KeySpace, "editing"},
      {KeyUp, "line 00, empty"},
      {KeyPageDown, "position 01, pattern 00"},
      {KeyInsert, "position 01, pattern 00"},  // said though nothing changed to the eye
      {KeyBackspace, "position 01, pattern 00"},
      {KeyPageUp, "position 00, pattern 00"},
  };
  for (const auto& step : steps) {
    Press(step.key);
    EXPECT_EQ(speech.Take(), Each({step.spoken})) << step.spoken;
  }
  app.Type("q");  // a note: the note alone, though the cursor moved on
  app.Update();
  EXPECT_EQ(speech.Take(), Each({"C 3"}));
  Press(KeyUp);
  EXPECT_EQ(speech.Take(), Each({"line 00, C 3, volume 8, instrument 1"}));
  Press(KeyRight);
  app.Type("a");  // a volume digit
  app.Update();
  // Two updates, two texts: the first from Right reaching the volume column, the second from the
  // digit that replaces 8 with A.
  EXPECT_EQ(speech.Take(), Each({"voice 2, volume 8", "volume A"}));
  Press(KeyLeft);
  // Drops what the move back to the note column said; only the note off is checked.
  speech.Take();
  app.Type("<");
  app.Update();
  EXPECT_EQ(speech.Take(), Each({"note off"}));

  // A click on a cell of voice 3, line 05.
  app.Click(4 * 11 + 2 * 6 * 11 + 5, 12 * 6 + 4);
  app.Update();
  // The click changes line and voice at once, so both are named, where a single key names one of
  // them.
  EXPECT_EQ(speech.Take(), Each({"line 05, voice 3, empty"}));
}

TEST_F(SpeechTest, ASelectionIsSpokenAsItGrows) {
  app.Update();
  TurnOn();
  Press(KeyDown);
  speech.Take();
  // Shift is released only after the update inside Press, so the update sees it held along with
  // the cursor key.
  auto shifted = [&](int key) {
    app.KeyDown(KeyShift);
    Press(key);
    app.KeyUp(KeyShift);
  };
  shifted(KeyDown);
  EXPECT_EQ(speech.Take(), Each({"selected lines 01 to 02, voice 1"}));
  shifted(KeyRight);
  EXPECT_EQ(speech.Take(), Each({"selected lines 01 to 02, voices 1 to 2"}));
  Press(KeyUp);  // without Shift: the selection goes, the line is read
  EXPECT_EQ(speech.Take(), Each({"line 01, empty"}));
}

TEST_F(SpeechTest, ShortVerbosityReadsTheCellOnlyAndIsRemembered) {
  app.Update();
  TurnOn();
  ControlAlt('V');
  EXPECT_EQ(speech.Take(), Each({"short"}));
  Press(KeyDown);
  Press(KeyTab);
  EXPECT_EQ(speech.Take(), Each({"empty", "empty"}));
  EXPECT_EQ(TempDir::Read(TrackerDriver::StateFile()),
            "kvtr settings\nlayout=DE\nspeech=on\nverbosity=short\n");
  TrackerDriver::Restart();
  EXPECT_TRUE(ShortVerbosity());
  speech.Take();
  ControlAlt('V');
  EXPECT_EQ(speech.Take(), Each({"full"}));
}

TEST_F(SpeechTest, LoopingAndRecordingAreSaid) {
  app.Update();
  TurnOn();
  songPosition = 0;
  // Gives the first position pattern 2, the number expected in "looping pattern 02".
  orderList[0] = 2;
  app.KeyDown(KeyShift);
  Press(KeyF1);
  app.KeyUp(KeyShift);
  Press(KeyDown);  // the status of the mode comes with the next update
  EXPECT_EQ(speech.Take(), Each({"playing", "looping pattern 02"}));
  Press(KeySpace);
  // Moving the cursor says nothing during playback; the press is here for its update, which brings
  // the status.
  Press(KeyDown);
  EXPECT_EQ(speech.Take(), Each({"recording"}));
  Press(KeyF1);
  EXPECT_EQ(speech.Take(), Each({"stopped"}));
}

TEST_F(SpeechTest, TransportAndStatusButNoRowsWhilePlaying) {
  app.Update();
  TurnOn();
  Press(KeyF1);
  EXPECT_EQ(speech.Take(), Each({"playing"}));
  app.Update(60);  // rows go by
  Press(KeyDown);
  EXPECT_EQ(speech.Take(), Said());
  Press(KeyF1);
  EXPECT_EQ(speech.Take(), Each({"stopped"}));
  Press(KeySpace);
  Press(KeySpace);
  EXPECT_EQ(speech.Take(), Each({"editing", "standby"}));
  // F11 without a name: the status, then the name field's characters.
  Press(KeyF11);
  EXPECT_EQ(speech.Take(), Each({"Enter a Name..."}));
  TypeEach("a b");
  // Enter ends the field and speaks the whole text, after each character was spoken as it was
  // typed.
  app.PressKey(KeyEnter);
  app.Update();
  EXPECT_EQ(speech.Take(), Each({"a", "space", "b", "a b"}));
}

TEST_F(SpeechTest, TheDescriptionFieldSpeaksEachCharacterAndTheWholeText) {
  app.Update();
  TurnOn();
  // Starts from Editing so that the click can be seen to force Standby. That change is not spoken:
  // only "description" is expected.
  Press(KeySpace);
  speech.Take();
  app.Click(450, 129);  // the description box, from Editing
  app.Update();
  EXPECT_EQ(speech.Take(), Each({"description"}));
  EXPECT_EQ(transportState, kStandby);
  TypeEach("hi.");
  app.PressKey(KeyEnter);
  app.Update();
  // A full stop is named "dot" when typed alone but stays as it is in the whole text.
  EXPECT_EQ(speech.Take(), Each({"h", "i", "dot", "hi."}));
}

TEST_F(SpeechTest, WhereAmIAndTheSpaceStaysWithIt) {
  app.Update();
  TurnOn();
  Press(KeyTab);
  speech.Take();
  // Space alone would switch to Editing; with Ctrl and Alt held it must only ask for the position,
  // hence the check for Standby.
  ControlAlt(KeySpace);
  EXPECT_EQ(speech.Take(),
            Each({"standby, position 00, pattern 00, line 00, voice 2, empty, current "
                  "instrument 1"}));
  EXPECT_EQ(transportState, kStandby);
}

TEST_F(SpeechTest, PanelValuesAreSpoken) {
  app.Update();
  TurnOn();
  const struct {
    ScreenPoint spinner;
    const char* spoken;
  } cases[] = {
      {kSpeedSpinner, "speed 5"},
      {kOctaveSpinner, "octave 3"},
      {kWavSpinner, "WAV 2"},
      {kEnvSpinner, "ENV 02"},
      {kInstrumentSpinner, "instrument 2"},
      {kPatternSpinner, "position 00, pattern 01"},
  };
  for (const auto& c : cases) {
    // The click point is the middle of the plus box, computed from the box itself, so the test
    // follows a moved spinner.
    const HitBox plus = SpinnerPlus(c.spinner);
    app.Click((plus.left + plus.right) / 2, (plus.top + plus.bottom) / 2);
    app.Update();
    EXPECT_EQ(speech.Take(), Each({c.spoken})) << c.spoken;
  }
  Press(KeyF6);
  EXPECT_EQ(speech.Take(), Each({"voice 2, off"}));
  app.Wheel(100, 100, -3);  // towards the user: three lines down
  app.Update();
  EXPECT_EQ(speech.Take(), Each({"line 03, empty"}));
}

TEST_F(SpeechTest, HelpPageLinesAreReadWithUpAndDown) {
  app.Update();
  TurnOn();
  Press(KeyF3);
  EXPECT_EQ(speech.Take(), Each({"help, Up and Down read it"}));
  // The first Down reads the first line, "KEYS". Three Downs reach the third line and Up goes back
  // to the second.
  Press(KeyDown);
  Press(KeyDown);
  Press(KeyDown);
  Press(KeyUp);
  EXPECT_EQ(speech.Take(), Each({"KEYS", "Space, Editing / Standby", "F1, play from start / stop",
                                 "Space, Editing / Standby"}));
  EXPECT_EQ(cursorRow, 1);  // the pattern's cursor stayed
  Press(KeyEscape);
  EXPECT_EQ(speech.Take(), Each({"help closed"}));
  Press(KeyDown);
  // With help closed, Down moves the pattern's cursor again. cursorRow counts from 1: row 2 is the
  // line spoken as 01.
  EXPECT_EQ(cursorRow, 2);
}

TEST_F(SpeechTest, ADialogIsAnnouncedBeforeItOpens) {
  ListeningDialogs dialogs(speech);
  SetDialogProvider(&dialogs);
  app.Update();
  TurnOn();
  Press(KeyF12);
  // The provider noted the last call at the moment the requester opened, so this proves the order,
  // which the list of calls alone would not show.
  ASSERT_EQ(dialogs.saidBefore, Said({"Load song"}));
  EXPECT_EQ(speech.Take(), Each({"Load song", "Loading Failed!"}));
  Press(KeyF12);  // the same status again is said again
  EXPECT_EQ(speech.Take(), Each({"Load song", "Loading Failed!"}));
}

TEST_F(SpeechTest, ALostServerGivesNoSpeechUntilTheKey) {
  app.Update();
  TurnOn();
  // Waits in the recorder until the tracker asks for it through TakeFailure.
  speech.failure = u"the speech server went away";
  ::testing::internal::CaptureStderr();
  app.Update();
  Press(KeyDown);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "kvtr: no speech (the speech server went away); Ctrl+Alt+S tries again\n");
  EXPECT_EQ(statusText, u"No speech");
  EXPECT_FALSE(SpeechOn());
  // Not even a "close" is recorded for the lost server, and the Down just pressed stays silent.
  EXPECT_EQ(speech.Take(), Said());
  TurnOn();
  Press(KeyDown);
  EXPECT_EQ(speech.Take(), Each({"line 02, empty"}));
}

TEST(SpeechSettingsText, OnlyAChoiceMadeIsRead) {
  // -1 means no choice was made, 1 is on or short, 0 is off or full. An unknown value such as
  // "loud" counts as no choice, and Windows line ends are accepted.
  const struct {
    const char16_t* text;
    int speech, verbosity;
  } cases[] = {
      {u"", -1, -1},
      {u"kvtr settings\nlayout=DE\n", -1, -1},
      {u"kvtr settings\nspeech=on\nverbosity=short\n", 1, 1},
      {u"kvtr settings\r\nspeech=off\r\nverbosity=full\r\n", 0, 0},
      {u"kvtr settings\nspeech=loud\n", -1, -1},
      {u"not ours\nspeech=on\n", -1, -1},  // a damaged text gives the defaults
  };
  for (const auto& c : cases) {
    const SpeechSettings parsed = ParseSpeechSettings(c.text);
    EXPECT_EQ(parsed.speech, c.speech) << EncodeUtf8(c.text);
    EXPECT_EQ(parsed.verbosity, c.verbosity) << EncodeUtf8(c.text);
  }
}

}  // namespace
}  // namespace tracker_test
