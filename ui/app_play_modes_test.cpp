// Listening while writing: the pattern looping (Shift + F1), the song from
// the cursor's line (Shift + F2), one line alone (Enter), the view that
// follows or stays (Ctrl + F, Scroll Lock), and stopping that keeps one's
// place. In process, one player tick per update.
#include <gtest/gtest.h>

#include <string>

#include "player/live_playback.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "ui/editor_state.h"
#include "ui/playback_keys.h"
#include "ui/remembered_settings.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

constexpr uint32_t kPlayingLineColor = Rgb(36, 84, 52);

class PlayModesTest : public TrackerTest {
 protected:
  void SetUp() override {
    TrackerTest::SetUp();
    app.Update();  // clamps instrument 1
  }
  void ShiftKey(int code) {
    app.KeyDown(KeyShift);
    app.PressKey(code);
    app.Update();
    app.KeyUp(KeyShift);
  }
  void ControlKey(int code) {
    app.KeyDown(KeyControl);
    app.PressKey(code);
    app.Update();
    app.KeyUp(KeyControl);
  }
  // Note key `key` in octave 2, instrument 1, volume 8 on voice v at cell k.
  static void PutNote(int v, int k, char16_t key, char16_t octave = u'2') {
    SetCell(noteTrack[v], k, key);
    SetCell(octaveTrack[v], k, octave);
    SetCell(instrumentTrack[v], k, u'1');
    SetCell(volumeTrack[v], k, u'8');
  }
  // Updates until the player has played `rows` more rows (one tick each).
  void PlayRows(int rows) { app.Update(rows * ticksPerRow); }
};

TEST_F(PlayModesTest, ShiftF1LoopsThePatternOfThePosition) {
  songLengthRows = 2 * kPatternRows;
  orderList[0] = 0;
  orderList[1] = 2;
  songPosition = 1;
  ShiftKey(KeyF1);
  EXPECT_EQ(transportState, kPlaying);
  EXPECT_EQ(LivePlayer().loopPattern, true);
  app.Update();
  EXPECT_EQ(statusText, u"Looping pattern 02");
  for (int pass = 0; pass < 3; ++pass) {
    PlayRows(kPatternRows);
    EXPECT_EQ(LivePlayer().songPosition, 1) << "pass " << pass;
    EXPECT_EQ(songPosition, 1);
  }
  ShiftKey(KeyF1);
  EXPECT_EQ(transportState, kStandby);
  EXPECT_EQ(statusText, u"Standby...");
  EXPECT_EQ(LivePlayer().loopPattern, false);
  // F2 afterwards plays the song on again.
  app.PressKey(KeyF2);
  app.Update();
  PlayRows(kPatternRows + 2);
  EXPECT_EQ(LivePlayer().songPosition, 0);
}

TEST_F(PlayModesTest, LoopingStopsAtThePatternEndMarker) {
  songLengthRows = 2 * kPatternRows;
  orderList[1] = 1;
  SetCell(noteTrack[3], kPatternRows + 5, u'-');
  songPosition = 1;
  ShiftKey(KeyF1);
  for (int i = 0; i < 20 * ticksPerRow; ++i) {
    app.Update();
    ASSERT_LE(LivePlayer().currentRow, 5);
    ASSERT_EQ(LivePlayer().songPosition, 1);
  }
}

TEST_F(PlayModesTest, ShiftF2PlaysFromTheCursorLine) {
  songLengthRows = 2 * kPatternRows;
  orderList[1] = 1;
  songPosition = 1;
  cursorRow = 10;  // line 09
  ShiftKey(KeyF2);
  EXPECT_EQ(transportState, kPlaying);
  EXPECT_EQ(LivePlayer().songPosition, 1);
  EXPECT_EQ(LivePlayer().currentRow, 9);
  EXPECT_EQ(LivePlayer().loopPattern, false);
  app.Update();
  EXPECT_EQ(statusText, u"Playing...");
  // The song goes on past the pattern's end to the next position.
  PlayRows(kPatternRows - 9 + 1);
  EXPECT_EQ(LivePlayer().songPosition, 0);
}

TEST_F(PlayModesTest, KeysThatDoNotApplyStartNothing) {
  helpPageOpen = 1;
  ShiftKey(KeyF1);
  EXPECT_EQ(transportState, kStandby);
  ShiftKey(KeyF2);
  EXPECT_EQ(transportState, kStandby);
  helpPageOpen = 0;
  fileNameEntryActive = 1;
  ShiftKey(KeyF1);
  EXPECT_EQ(transportState, kStandby);
}

TEST_F(PlayModesTest, StoppingReturnsToTheModeAndKeepsThePlace) {
  const struct {
    bool editing;
    bool follow;
    int stopKey;
  } cases[] = {{true, true, KeyF2},
               {false, true, KeyF1},
               {true, false, KeyF2},
               {false, false, KeyF2},
               {true, true, 0}};  // 0: a click on "edit"
  for (const auto& c : cases) {
    app.Reset();
    app.Update();
    songLengthRows = 2 * kPatternRows;
    orderList[1] = 1;
    if (c.editing) {
      app.PressKey(KeySpace);
      app.Update();
    }
    followPlayback = c.follow;
    songPosition = 1;
    cursorRow = 4;
    cursorColumn = 3;
    app.PressKey(KeyF2);
    app.Update();
    PlayRows(7);
    if (c.stopKey != 0) {
      app.PressKey(c.stopKey);
    } else {
      app.Click(540, 346);
    }
    app.Update();
    const int due = LivePlayer().currentRow;  // the line at the top of the view
    const std::string what = std::string(c.editing ? "editing" : "standby") +
                             (c.follow ? " follow" : " stay") + " key " + std::to_string(c.stopKey);
    EXPECT_EQ(transportState, c.editing ? kEditing : kStandby) << what;
    EXPECT_EQ(statusText, c.editing ? u"Editing..." : u"Standby...") << what;
    EXPECT_EQ(songPosition, 1) << what;
    EXPECT_EQ(currentRow, 0) << what;
    EXPECT_EQ(cursorRow, c.follow ? due + 1 : 4) << what;
    EXPECT_EQ(cursorColumn, 3) << what;
  }
}

TEST_F(PlayModesTest, EnterSoundsTheCursorLineAsThePlayerDoes) {
  const int line = 5;
  PutNote(1, line, u'q');
  PutNote(2, line, u'e', u'1');
  PutNote(3, line, u't', u'3');
  PutNote(4, line, u'y');
  PutNote(1, line + 1, u'p');  // the next line must not sound
  // The pitches the song's own playing sets on the row's tick.
  cursorRow = line + 1;
  ShiftKey(KeyF2);
  app.Update(ticksPerRow + 1);
  float songPitch[kVoices + 1] = {};
  for (int v = 1; v <= kVoices; ++v) songPitch[v] = TrackerDriver::ChannelPitch(v);
  app.PressKey(KeyF2);
  app.Update();
  ASSERT_EQ(transportState, kStandby);

  for (int mode = 0; mode < 2; ++mode) {  // Standby, then Editing
    cursorRow = line + 1;
    app.PressKey(KeyEnter);
    app.Update();
    EXPECT_EQ(cursorRow, line + 2) << "mode " << mode;
    for (int v = 1; v <= kVoices; ++v) {
      EXPECT_TRUE(TrackerDriver::ChannelPlaying(v)) << "voice " << v;
      EXPECT_GT(TrackerDriver::ChannelGain(v), 0.0f) << "voice " << v;
      EXPECT_FLOAT_EQ(TrackerDriver::ChannelPitch(v), songPitch[v]) << "voice " << v;
    }
    app.Update(3 * ticksPerRow);
    // The next line ("p" on voice 1) never plays.
    EXPECT_FLOAT_EQ(TrackerDriver::ChannelPitch(1), songPitch[1]) << "mode " << mode;
    EXPECT_EQ(transportState, mode == 0 ? kStandby : kEditing);
    EXPECT_EQ(noteTrack[1][line], u'q');  // Enter writes nothing
    app.PressKey(KeySpace);
    app.Update();
  }
}

TEST_F(PlayModesTest, EnterDoesNothingWhileTypingOrUnderTheHelpPage) {
  cursorRow = 3;
  fileNameEntryActive = 1;
  app.PressKey(KeyEnter);
  app.Update();
  EXPECT_EQ(cursorRow, 3);
  fileNameEntryActive = 0;
  helpPageOpen = 1;
  app.PressKey(KeyEnter);
  app.Update();
  EXPECT_EQ(cursorRow, 3);
}

TEST_F(PlayModesTest, MutedVoicesStaySilentInEveryMode) {
  for (int k = 0; k < kPatternRows; ++k) {
    PutNote(1, k, u'q');
    PutNote(2, k, u'w');
  }
  app.PressKey(KeyF5);  // voice 1 off
  app.Update();
  ASSERT_EQ(voiceEnable[1], 0.0f);
  // Shift + F1, Shift + F2, F2, Enter.
  for (int mode = 0; mode < 4; ++mode) {
    cursorRow = 3;
    if (mode < 2) {
      ShiftKey(mode == 0 ? KeyF1 : KeyF2);
    } else {
      app.PressKey(mode == 2 ? KeyF2 : KeyEnter);
      app.Update();
    }
    bool voice2Heard = TrackerDriver::ChannelGain(2) > 0;
    for (int i = 0; i < 3 * ticksPerRow; ++i) {
      app.Update();
      EXPECT_EQ(TrackerDriver::ChannelGain(1), 0.0f) << "mode " << mode << " tick " << i;
      voice2Heard = voice2Heard || TrackerDriver::ChannelGain(2) > 0;
    }
    EXPECT_TRUE(voice2Heard) << "mode " << mode;
    if (transportState == kPlaying) {
      app.PressKey(KeyF2);
      app.Update();
    }
  }
}

TEST_F(PlayModesTest, FollowOffTheViewStaysAndTheMarkerMoves) {
  songLengthRows = 2 * kPatternRows;
  orderList[1] = 1;
  ControlKey('F');
  EXPECT_FALSE(followPlayback);
  app.PressKey(KeySpace);  // Editing
  app.Update();
  cursorRow = 20;
  cursorColumn = 3;
  app.PressKey(KeyF1);
  app.Update();
  int markerLine = -1;
  for (int step = 0; step < 3; ++step) {
    PlayRows(2);
    EXPECT_EQ(songPosition, 0);
    EXPECT_EQ(currentRow, 0);
    EXPECT_EQ(cursorRow, 20);
    app.Render();
    const int playing = LivePlayer().currentRow;
    int found = 0;
    for (int shown = 1; shown <= kPatternRows; ++shown)
      if (app.Pixel(300, 12 * shown + 3) == kPlayingLineColor) found = shown;
    EXPECT_EQ(found, playing + 1) << "step " << step;
    EXPECT_NE(found, markerLine);
    markerLine = found;
  }
  // An edit lands at the cursor while the song plays.
  app.Type("q");
  app.Update();
  EXPECT_EQ(noteTrack[2][19], u'q');
  EXPECT_EQ(transportState, kPlaying);
  EXPECT_TRUE(Live().state().playing.load());
  // The cursor moves.
  app.PressKey(KeyDown);
  app.Update();
  EXPECT_EQ(cursorRow, 22);
  // Scroll Lock turns following back on: the view takes the playing line.
  app.PressKey(KeyScrollLock);
  app.Update(2);
  EXPECT_TRUE(followPlayback);
  EXPECT_EQ(cursorRow, 1);
  EXPECT_EQ(currentRow, LivePlayer().currentRow);
}

TEST_F(PlayModesTest, FollowIsRemembered) {
  EXPECT_TRUE(followPlayback);
  ControlKey('F');
  ASSERT_FALSE(followPlayback);
  const ParsedSettings off = ParseSettings(u"kvtr settings\nfollow=off\n");
  EXPECT_EQ(off.follow, 0);
  EXPECT_EQ(ParseSettings(u"kvtr settings\nfollow=on\n").follow, 1);
  EXPECT_EQ(ParseSettings(u"kvtr settings\nlayout=US\n").follow, -1);
  EXPECT_FALSE(ParseSettings(u"kvtr settings\nfollow=maybe\n").problem.empty());
  TrackerDriver::Restart();
  EXPECT_FALSE(followPlayback);
  ControlKey('F');
  TrackerDriver::Restart();
  EXPECT_TRUE(followPlayback);
}

}  // namespace
}  // namespace tracker_test

namespace tracker_test {
namespace {

TEST(NearestHeardRowTest, MomentsAroundALineBoundary) {
  // Rows of 4 ticks; row 5 began `since` ticks before the moment heard
  // (the output's delay already taken off).
  const struct {
    int played;
    double since;
    int lastRow;
    bool looping;
    int row;
  } cases[] = {
      {5, 0.0, 31, false, 5},       {5, 1.9, 31, false, 5},  {5, 2.0, 31, false, 6},
      {5, 3.9, 31, false, 6},       {5, -1.9, 31, false, 5}, {5, -2.1, 31, false, 4},
      {5, 3.0 - 2.5, 31, false, 5},  // tick 4 heard 2.5 ticks late: still row 5
      {5, 6.0 - 2.5, 31, false, 6},  // a row and a half later, less the delay
      {31, 2.5, 31, false, 31},     {31, 2.5, 31, true, 0},  {9, 2.0, 9, true, 0},
      {9, 2.0, 9, false, 9},        {0, -3.0, 31, false, 0}, {0, -3.0, 31, true, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NearestHeardRow(c.played, c.since, 4, c.lastRow, c.looping), c.row)
        << c.played << " " << c.since << " " << c.lastRow << " " << c.looping;
  }
}

TEST_F(PlayModesTest, RecordWritesAtTheLineHeard) {
  currentInstrument = 3;
  instrumentTable[3 * 8 + 0] = 1;  // WAV 1
  instrumentTable[3 * 8 + 4] = 5;  // ENV 5
  entryOctave = 1;
  app.PressKey(KeyF2);  // from Standby
  app.Update();         // no tick yet
  app.PressKey(KeySpace);
  app.Update();  // tick 1
  EXPECT_TRUE(recording);
  EXPECT_EQ(transportState, kPlaying);
  app.Update(35);  // tick 36; row r plays on tick 5 + 4 r
  EXPECT_EQ(statusText, u"Recording...");
  // Typed in the update of tick n, heard on row:
  const struct {
    int voice;
    const char* key;
    int row;
  } typed[] = {{1, "q", 8}, {2, "w", 8}, {3, "e", 9}, {4, "r", 9}, {1, "t", 9}};
  for (const auto& t : typed) {
    cursorColumn = 2 * t.voice - 1;
    app.Type(t.key);
    app.Update();
    EXPECT_EQ(noteTrack[t.voice][t.row], static_cast<char16_t>(t.key[0])) << t.key;
    EXPECT_EQ(instrumentTrack[t.voice][t.row], u'3') << t.key;
    EXPECT_EQ(octaveTrack[t.voice][t.row], u'1') << t.key;
    EXPECT_EQ(volumeTrack[t.voice][t.row], u'8') << t.key;
    EXPECT_TRUE(TrackerDriver::ChannelPlaying(t.voice)) << t.key;  // heard at once
    EXPECT_EQ(cursorRow, 1);  // the cursor stays on the line playing
  }
  // A volume digit on the line heard too (tick 42: row 9, one tick in).
  cursorColumn = 2;
  app.Type("5");
  app.Update();
  EXPECT_EQ(volumeTrack[1][9], u'5');
  // Each note is one undo step; undo gives the earlier note on a line back.
  app.KeyDown(KeyControl);
  app.PressKey('Z');
  app.Update();
  app.PressKey('Z');
  app.Update();
  app.KeyUp(KeyControl);
  EXPECT_EQ(volumeTrack[1][9], u'0');
  EXPECT_EQ(noteTrack[1][9], u'.');
  EXPECT_EQ(noteTrack[4][9], u'r');
  // Record off: keys no longer write.
  app.PressKey(KeySpace);
  app.Update();
  EXPECT_FALSE(recording);
  EXPECT_EQ(statusText, u"Playing...");
  const String before = noteTrack[2];
  cursorColumn = 3;
  app.Type("q");
  app.Update();
  EXPECT_EQ(noteTrack[2], before);
  // Stopping after recording goes back to Editing and leaves the song as recorded.
  app.PressKey(KeyF2);
  app.Update();
  EXPECT_EQ(transportState, kEditing);
  EXPECT_EQ(noteTrack[2][8], u'w');
}

TEST_F(PlayModesTest, RecordingNeverLeavesThePlayingPattern) {
  songLengthRows = 2 * kPatternRows;
  orderList[1] = 1;
  SetCell(noteTrack[4], kPatternRows + 3, u'-');  // pattern 1 ends on row 3
  songPosition = 1;
  ShiftKey(KeyF1);
  app.PressKey(KeySpace);
  app.Update();
  EXPECT_EQ(statusText, u"Recording...");
  cursorColumn = 1;
  for (int i = 0; i < 6 * ticksPerRow; ++i) {
    app.Type(i % 2 ? "q" : "w");
    app.Update();
  }
  for (int k = 0; k < kColumnLength; ++k) {
    if (k >= kPatternRows && k <= kPatternRows + 3) continue;
    ASSERT_EQ(noteTrack[1][k], u'.') << k;
  }
  EXPECT_NE(noteTrack[1][kPatternRows], u'.');
}

}  // namespace
}  // namespace tracker_test
