// Spinners, buttons, voice and layout switches driven by clicks and keys.
#include <gtest/gtest.h>

#include "shell/input_device.h"
#include "song/song.h"
#include "ui/editor_state.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

using ControlsTest = TrackerTest;

int& Field(int c) { return instrumentTable[currentInstrument * 8 + c]; }

// Every spinner of the panel: where its graphic lies and the value it shows.
struct SpinnerCase {
  const char* name;
  int x, y;
  int (*value)();
  int min, max;
};

const SpinnerCase kSpinners[] = {
    {"OCT", 473, 360, [] { return entryOctave; }, 0, 3},
    {"song SPD", 473, 372, [] { return ticksPerRow; }, 1, 16},
    {"Len", 473, 384, [] { return songLengthRows / 32; }, 1, 99},
    {"INSTRUMENT", 561, 144, [] { return currentInstrument; }, 1, 15},
    {"WAV", 561, 168, [] { return Field(0); }, 1, 7},
    {"PWM", 561, 180, [] { return Field(1); }, 0, 15},
    {"SWP", 561, 192, [] { return Field(3) / 16; }, 0, 15},
    {"ENV", 561, 204, [] { return Field(4); }, 1, 255},
    {"E2P", 561, 216, [] { return Field(2); }, 0, 15},
    {"ARP first", 561, 228, [] { return Field(6); }, 0, 12},
    {"ARP second", 593, 228, [] { return Field(7); }, 0, 12},
    {"SPD", 561, 240, [] { return Field(5); }, 0, 15},
    {"AMT", 561, 252, [] { return Field(3) % 16; }, 0, 15},
    {"pattern", 385, 12, [] { return orderList[songPosition]; }, 0, 255},
};

TEST_F(ControlsTest, EverySpinnerStepsItsOwnValueAndStopsAtItsBounds) {
  for (const SpinnerCase& s : kSpinners) {
    app.Reset();
    app.Update();  // clamps the fresh instrument
    int start = s.value();
    ClickUpdates(s.x + 24, s.y + 8, 1);
    EXPECT_EQ(s.value(), std::min(start + 1, s.max)) << s.name << " plus";
    ClickUpdates(s.x + 8, s.y + 8, 1);
    EXPECT_EQ(s.value(), start) << s.name << " minus";
    ClickUpdates(s.x + 8, s.y + 8, s.max - s.min + 2);
    EXPECT_EQ(s.value(), s.min) << s.name << " at the lower bound";
    if (s.max - s.min <= 20) {
      ClickUpdates(s.x + 24, s.y + 8, s.max - s.min + 2);
      EXPECT_EQ(s.value(), s.max) << s.name << " at the upper bound";
    }
  }
}

TEST_F(ControlsTest, SweepAndAmountAreSteppedSeparatelyAndStoredTogether) {
  app.Update();
  ClickUpdates(561 + 24, 192 + 8, 3);  // SWP 3
  ClickUpdates(561 + 24, 252 + 8, 5);  // AMT 5
  EXPECT_EQ(Field(3), 3 * 16 + 5);
  app.Render();
  EXPECT_EQ(app.TextAt(385, 192, 15), "         SWP:03");
  EXPECT_EQ(app.TextAt(385, 252, 15), "         AMT:05");
}

TEST_F(ControlsTest, ArpDigitsShowAsOneByte) {
  app.Update();
  ClickUpdates(561 + 24, 228 + 8, 12);
  ClickUpdates(593 + 24, 228 + 8, 3);
  app.Render();
  EXPECT_EQ(app.TextAt(385, 228, 15), "         ARP:C3");
}

TEST_F(ControlsTest, AnInstrumentNeverShownIsClampedWhenSelected) {
  app.Update();
  ClickUpdates(561 + 24, 144 + 8, 1);  // instrument 2
  EXPECT_EQ(currentInstrument, 2);
  const int expected[8] = {1, 0, 0, 0, 1, 0, 0, 0};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(Field(c), expected[c]) << "field " << c;
  app.Render();
  EXPECT_EQ(app.TextAt(385, 168, 15), "         WAV:01");
  EXPECT_EQ(app.TextAt(385, 204, 15), "         ENV:01");
}

TEST_F(ControlsTest, LoadedValuesOutsideTheRangesAreClamped) {
  songLengthRows = 70;  // not a multiple of 32
  ticksPerRow = 40;
  entryOctave = 9;
  app.Update();
  EXPECT_EQ(songLengthRows, 64);
  EXPECT_EQ(ticksPerRow, 16);
  EXPECT_EQ(entryOctave, 3);
  songLengthRows = 0;
  app.Update();
  EXPECT_EQ(songLengthRows, 32);
}

TEST_F(ControlsTest, SpinnersDoNotClampWhilePlaying) {
  app.PressKey(KeyF1);
  app.Update();
  ticksPerRow = 40;
  app.Update();
  EXPECT_EQ(ticksPerRow, 40);
}

TEST_F(ControlsTest, ClicksOnExactEdgesHitNothing) {
  const struct {
    float x, y;
  } edges[] = {
      {570, 345},  // between edit and undo
      {570, 450},  // between the two words of the layout label
      {516, 346},  // left edge of edit
      {540, 338},  // top edge of edit
      {540, 354},  // bottom edge of edit
      {561, 176},  // left edge of the WAV minus half
      {577, 176},  // between the WAV halves
      {585, 170},  // top edge of the WAV plus half (y + 2)
      {44, 418},   // left edge of voice 1's switch
      {98, 418},   // right edge of voice 1's switch
  };
  app.Update();
  ClickUpdates(561 + 24, 168 + 8, 2);  // WAV 3, inside both bounds
  for (const auto& e : edges) {
    app.Click(e.x, e.y);
    app.Update();
    EXPECT_EQ(transportState, kStandby) << e.x << "," << e.y;
    EXPECT_EQ(layoutIndex, 0) << e.x << "," << e.y;
    EXPECT_EQ(Field(0), 3) << e.x << "," << e.y;
    EXPECT_EQ(voiceEnable[1], 1.0f) << e.x << "," << e.y;
  }
}

TEST_F(ControlsTest, HoldingTheButtonStepsOnce) {
  app.Update();
  app.MouseDown(561 + 24, 204 + 8);  // ENV plus
  app.Update(10);
  EXPECT_EQ(Field(4), 2);
  app.MouseUp();
  app.Update();
  EXPECT_EQ(Field(4), 2);
}

TEST_F(ControlsTest, VoiceSwitchByKeyAndClickInOneUpdateTogglesOnce) {
  app.PressKey(KeyF5);
  app.Click(60, 418);
  app.Update();
  EXPECT_EQ(voiceEnable[1], 0.0f);
  app.Render();
  EXPECT_EQ(app.Line(408, 0, 26), "    off   on    on    on  ");
  for (int v = 2; v <= 4; ++v) {
    app.PressKey(KeyF4 + v);
    app.Update();
    EXPECT_EQ(voiceEnable[v], 0.0f) << v;
  }
  app.Click(60 + 66 * 3, 418);
  app.Update();
  EXPECT_EQ(voiceEnable[4], 1.0f);
}

TEST_F(ControlsTest, VoiceAndLayoutSwitchesWorkWhilePlaying) {
  app.PressKey(KeyF1);
  app.Update();
  app.PressKey(KeyF6);
  app.Click(600, 450);
  app.Update();
  EXPECT_EQ(voiceEnable[2], 0.0f);
  EXPECT_EQ(layoutIndex, 1);
  EXPECT_EQ(transportState, kPlaying);
}

TEST_F(ControlsTest, LayoutSwitchCyclesDeUsAndKey) {
  // Either word of the label switches; the label grows by a letter for "KEY".
  const struct {
    float x;
    int index;
    const char* label;
  } steps[] = {{530, 1, "Layout US "}, {600, 2, "Layout KEY"}, {530, 0, "Layout DE "}};
  for (const auto& s : steps) {
    app.Click(s.x, 450);
    app.Update();
    app.Render();
    EXPECT_EQ(layoutIndex, s.index);
    EXPECT_EQ(app.TextAt(520, 440, 10), s.label);
  }
}

TEST_F(ControlsTest, ControlsOfTheEditorAreDeadWhilePlaying) {
  app.PressKey(KeyF1);
  app.Update();
  app.Click(561 + 24, 168 + 8);  // WAV plus
  app.PressKey(KeyTab);
  app.Update();
  EXPECT_EQ(Field(0), 0);  // neither stepped nor clamped: the spinners did not run
  EXPECT_EQ(cursorColumn, 1);
}

}  // namespace
}  // namespace tracker_test
