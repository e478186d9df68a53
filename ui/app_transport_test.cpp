// The transport state machine of the Update hook: keys, clicks, status texts.
#include <gtest/gtest.h>

#include "player/live_playback.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "ui/editor_state.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

using TransportTest = TrackerTest;

constexpr float kEditX = 540, kEditY = 346;  // "edit"
constexpr float kPlayX = 540, kPlayY = 328;  // "play" / "stop"

TEST_F(TransportTest, F1PlaysFromTheStartAndStops) {
  // Position and row are moved away from the start so that the reset by F1 shows.
  songPosition = 3;
  cursorRow = 9;
  app.PressKey(KeyF1);
  app.Update();
  EXPECT_EQ(transportState, kPlaying);
  EXPECT_EQ(songPosition, 0);
  EXPECT_EQ(cursorRow, 1);
  EXPECT_EQ(statusText, u"Standby...");  // the update ended at the switch
  app.Update();
  EXPECT_EQ(statusText, u"Playing...");
  app.PressKey(KeyF1);
  app.Update();
  EXPECT_EQ(transportState, kStandby);
  EXPECT_EQ(statusText, u"Standby...");
  EXPECT_EQ(currentRow, 0);
}

TEST_F(TransportTest, F2StopsAndResumesAtTheSamePosition) {
  songLengthRows = 8 * 32;
  app.PressKey(KeyF1);
  app.Update();
  // Sets the player's own position instead of waiting for it; the updates that follow carry it to
  // the screen and let the rows advance.
  LivePlayer().songPosition = 3;  // as if the player had got there
  app.Update(9);
  EXPECT_EQ(songPosition, 3);  // the screen follows the player
  // The later check for row 0 proves something only if playback had left row 0 before the stop.
  ASSERT_GT(currentRow, 0);
  app.PressKey(KeyF2);
  app.Update();
  EXPECT_EQ(transportState, kStandby);
  EXPECT_EQ(statusText, u"Standby...");
  app.PressKey(KeyF2);
  app.Update();
  EXPECT_EQ(transportState, kPlaying);
  EXPECT_EQ(songPosition, 3);
  // Resuming keeps the position but not the row: the pattern begins again at row 0 with the tick
  // counter at 0.
  EXPECT_EQ(currentRow, 0);
  EXPECT_EQ(LivePlayer().tickCounter, 0);
  EXPECT_EQ(LivePlayer().songPosition, 3);
}

TEST_F(TransportTest, SpaceSwitchesBetweenStandbyAndEditing) {
  app.PressKey(KeySpace);
  app.Update();
  EXPECT_EQ(transportState, kEditing);
  EXPECT_EQ(statusText, u"Editing...");
  app.Click(kEditX, kEditY);
  app.Update();
  EXPECT_EQ(transportState, kStandby);
  EXPECT_EQ(statusText, u"Standby...");
}

// Each row gives the state before, one action, and the state and status text one update later. A
// switch to Playing still shows the old text, such as "Standby...", because that update ends at
// the switch. Space during playback changes only the status, to "Recording...", and the state
// stays kPlaying.
TEST_F(TransportTest, TransitionTable) {
  enum Action { kSpace, kEditClick, kF1, kF2, kPlayClick };
  const struct {
    int from;
    Action action;
    int to;
    const char16_t* status;
  } cases[] = {
      {kStandby, kSpace, kEditing, u"Editing..."},
      {kStandby, kEditClick, kEditing, u"Editing..."},
      {kStandby, kF2, kPlaying, u"Standby..."},
      {kStandby, kPlayClick, kPlaying, u"Standby..."},
      {kEditing, kSpace, kStandby, u"Standby..."},
      {kEditing, kF1, kPlaying, u"Editing..."},
      {kEditing, kPlayClick, kPlaying, u"Editing..."},
      {kPlaying, kSpace, kPlaying, u"Recording..."},
      {kPlaying, kEditClick, kStandby, u"Standby..."},
      {kPlaying, kF2, kStandby, u"Standby..."},
      {kPlaying, kPlayClick, kStandby, u"Standby..."},
  };
  for (const auto& c : cases) {
    // Each case starts afresh and reaches its first state by key: Space for Editing, F2 for
    // Playing, none for Standby.
    app.Reset();
    if (c.from == kEditing) app.PressKey(KeySpace);
    if (c.from == kPlaying) app.PressKey(KeyF2);
    app.Update();
    // Stops the whole test if the starting state was not reached, as the action would then be
    // judged from the wrong state.
    ASSERT_EQ(transportState, c.from);
    switch (c.action) {
      case kSpace: app.PressKey(KeySpace); break;
      case kEditClick: app.Click(kEditX, kEditY); break;
      case kF1: app.PressKey(KeyF1); break;
      case kF2: app.PressKey(KeyF2); break;
      case kPlayClick: app.Click(kPlayX, kPlayY); break;
    }
    app.Update();
    EXPECT_EQ(transportState, c.to) << "from " << c.from << " action " << c.action;
    EXPECT_EQ(statusText, c.status) << "from " << c.from << " action " << c.action;
  }
}

TEST_F(TransportTest, LeavingPlayingHaltsTheVoices) {
  // Editing comes first so that "q" is written into the pattern and there is a note for playback
  // to sound.
  app.PressKey(KeySpace);
  app.Update();
  app.Type("q");
  app.Update();
  app.PressKey(KeyF1);
  app.Update(6);  // the first row sounds on the fifth tick
  // The voice must be heard playing first, or its silence after the stop would prove nothing.
  EXPECT_TRUE(TrackerDriver::ChannelPlaying(1));
  app.PressKey(KeyF1);
  app.Update();
  EXPECT_FALSE(TrackerDriver::ChannelPlaying(1));
  EXPECT_FALSE(TrackerDriver::ChannelPlaying(5));
}

TEST_F(TransportTest, ClickingTheFileNameFieldForcesStandbyButKeepsTheStatus) {
  app.PressKey(KeySpace);
  app.Update();
  app.Click(100, 450);
  app.Update();
  EXPECT_EQ(transportState, kStandby);
  // State and status text are separate: the field forces Standby without touching the text, so
  // "Editing..." stays through the click and Enter.
  EXPECT_EQ(statusText, u"Editing...");
  app.PressKey(KeyEnter);
  app.Update();
  EXPECT_EQ(statusText, u"Editing...");
  // Enter has closed the field, so Space reaches the transport again and switches from Standby to
  // Editing, where state and text agree once more.
  app.PressKey(KeySpace);
  app.Update();
  EXPECT_EQ(statusText, u"Editing...");
  EXPECT_EQ(transportState, kEditing);
}

TEST_F(TransportTest, PlayKeyStartsPlaybackWhileATextFieldIsActive) {
  app.Click(100, 450);
  app.Update();
  app.PressKey(KeyF1);
  app.Update();
  EXPECT_EQ(transportState, kPlaying);
  app.Type("a");  // the field takes nothing while playing
  app.Update();
  EXPECT_EQ(songFileName, u"");
  // Playback does not close the field; it stays active and merely ignores the typed letter.
  EXPECT_EQ(fileNameEntryActive, 1);
}

TEST_F(TransportTest, UndoRightAfterCreateRestoresTheBlankSong) {
  // Writes the cell straight into the track, not through the keys, so no edit by the user comes
  // before the click.
  SetCell(noteTrack[3], 40, u'q');
  app.Click(590, 346);
  app.Update();
  // Compares all 8192 cells, so a stray change elsewhere in the track is caught as well as the "q"
  // at 40.
  EXPECT_EQ(noteTrack[3], String(8192, u'.'));
}

TEST_F(TransportTest, HomeResetsPositionAndRow) {
  songPosition = 7;
  app.Click(590, 328);
  app.Update();
  EXPECT_EQ(songPosition, 0);
  EXPECT_EQ(currentRow, 0);
}

}  // namespace
}  // namespace tracker_test
