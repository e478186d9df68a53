#include "shell/input_device.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(InputDevice, PressAndReleaseTwiceInOneUpdateCountsTwoHits) {
  c_InputDevice input;
  for (int i = 0; i < 2; ++i) {
    input.RecordKeyDown(KeyF1);
    input.RecordKeyUp(KeyF1);
  }
  EXPECT_EQ(input.KeyHits(KeyF1), 2);
  EXPECT_FALSE(input.IsKeyHeld(KeyF1));
}

TEST(InputDevice, HeldKeyHitsOnlyInItsFirstUpdate) {
  c_InputDevice input;
  input.RecordKeyDown('A');
  EXPECT_EQ(input.KeyHits('A'), 1);
  input.ClearUpdateInput();
  input.RecordKeyDown('A');  // a repeat while held
  EXPECT_EQ(input.KeyHits('A'), 0);
  EXPECT_TRUE(input.IsKeyHeld('A'));
  input.RecordKeyUp('A');
  EXPECT_FALSE(input.IsKeyHeld('A'));
}

// Several presses taken in by one update keep their order against Control:
// "q, then Control" is no Control + Q, "Control, Q, Control up" is one.
TEST(InputDevice, AKeyCountsAsHitWithControlOnlyWhenControlWasDownFirst) {
  c_InputDevice input;
  input.RecordKeyDown('Q');
  input.RecordKeyUp('Q');
  input.RecordKeyDown(KeyControl);
  EXPECT_EQ(input.KeyHits('Q'), 1);
  EXPECT_FALSE(input.KeyHitWithControl('Q'));
  input.ClearUpdateInput();

  input.RecordKeyDown('S');
  input.RecordKeyUp(KeyControl);
  EXPECT_TRUE(input.KeyHitWithControl('S'));
  EXPECT_FALSE(input.KeyHitWithControl(KeyControl));
  input.ClearUpdateInput();
  EXPECT_FALSE(input.KeyHitWithControl('S')) << "cleared with the hits";
}

// The wheel value is the last event's z; the turns add up until the update
// has seen them.
TEST(InputDevice, WheelTurnsAddUpUntilTheUpdateEnds) {
  c_InputDevice input;
  input.SetWheel(1);
  input.SetWheel(0.5f);
  input.SetWheel(0);  // a plain pointer move
  input.SetWheel(-3);
  EXPECT_FLOAT_EQ(input.WheelSinceUpdate(), -1.5f);
  EXPECT_FLOAT_EQ(input.wheelValue, -3);
  input.ClearUpdateInput();
  EXPECT_FLOAT_EQ(input.WheelSinceUpdate(), 0);
  EXPECT_FLOAT_EQ(input.wheelValue, -3);
}

TEST(InputDevice, HitQueueHolds33AndTheNextKeyIsHeldButNotCounted) {
  c_InputDevice input;
  for (int code = 40; code < 40 + 33; ++code) input.RecordKeyDown(code);
  EXPECT_EQ(input.keyHitQueueLength, 33);
  EXPECT_EQ(input.KeyHits(40 + 32), 1);

  input.RecordKeyDown(200);
  EXPECT_TRUE(input.IsKeyHeld(200));
  EXPECT_EQ(input.KeyHits(200), 0);

  input.ClearUpdateInput();
  for (int code = 40; code < 40 + 33; ++code) EXPECT_EQ(input.KeyHits(code), 0) << code;
  input.RecordKeyUp(200);
  input.RecordKeyDown(200);
  EXPECT_EQ(input.KeyHits(200), 1);
}

TEST(InputDevice, LeftButtonAndTouchZeroFollowEachOther) {
  c_InputDevice input;
  input.RecordKeyDown(KeyMouseLeft);
  EXPECT_TRUE(input.IsKeyHeld(KeyTouch0));
  EXPECT_EQ(input.KeyHits(KeyTouch0), 1);
  EXPECT_EQ(input.MouseButtonHits(0), 1);
  EXPECT_EQ(input.keyHitQueueLength, 2);

  input.RecordKeyUp(KeyTouch0);
  EXPECT_FALSE(input.IsKeyHeld(KeyMouseLeft));
  EXPECT_FALSE(input.IsKeyHeld(KeyTouch0));

  input.ClearUpdateInput();
  input.RecordKeyDown(KeyTouch0);
  EXPECT_TRUE(input.IsKeyHeld(KeyMouseLeft));
  EXPECT_EQ(input.MouseButtonHits(0), 1);
  input.RecordKeyUp(KeyMouseLeft);
  EXPECT_FALSE(input.IsKeyHeld(KeyTouch0));
}

TEST(InputDevice, CoupledHitIsDroppedWhenTheQueueIsFull) {
  c_InputDevice input;
  for (int code = 40; code < 40 + 32; ++code) input.RecordKeyDown(code);
  input.RecordKeyDown(KeyMouseLeft);  // takes the 33rd entry; touch 0 finds none
  EXPECT_EQ(input.MouseButtonHits(0), 1);
  EXPECT_TRUE(input.IsKeyHeld(KeyTouch0));
  EXPECT_EQ(input.KeyHits(KeyTouch0), 0);
}

TEST(InputDevice, CharacterQueueKeeps32AndForgetsUnreadOnes) {
  c_InputDevice input;
  for (int i = 0; i < 33; ++i) input.RecordChar('a' + i);
  std::vector<int> read;
  while (int ch = input.NextTypedChar()) read.push_back(ch);
  ASSERT_EQ(read.size(), 32u);
  EXPECT_EQ(read.front(), 'a');
  EXPECT_EQ(read.back(), 'a' + 31);

  input.RecordChar('x');
  input.ClearUpdateInput();  // an update that reads nothing keeps nothing
  EXPECT_EQ(input.NextTypedChar(), 0);
}

// A reader that takes one character per update gets every character, in
// order, across the following updates; the queue stays bounded meanwhile.
TEST(InputDevice, CharactersNotTakenByAReaderWaitForTheNextUpdates) {
  c_InputDevice input;
  std::string got;
  for (char c : std::string("abcdefgh")) input.RecordChar(c);
  for (int update = 0; update < 3; ++update) {
    got += static_cast<char>(input.NextTypedChar());
    input.RecordChar('1' + update);  // more typed meanwhile
    input.ClearUpdateInput();
  }
  while (int c = input.NextTypedChar()) got += static_cast<char>(c);
  EXPECT_EQ(got, "abcdefgh123");

  input.ClearUpdateInput();
  for (int i = 0; i < 40; ++i) input.RecordChar('A' + i);
  EXPECT_EQ(input.NextTypedChar(), 'A');
  input.ClearUpdateInput();
  for (int i = 0; i < 5; ++i) input.RecordChar('x');  // one slot is free
  std::string rest;
  while (int c = input.NextTypedChar()) rest += static_cast<char>(c);
  EXPECT_EQ(rest.size(), 32u);
  EXPECT_EQ(rest.substr(0, 3), "BCD");
  EXPECT_EQ(rest.substr(29), "_`x");
}

TEST(InputDevice, CodesOutsideTheKeySpaceAreIgnored) {
  c_InputDevice input;
  for (int code : {-1, 0, 512, 100000}) {
    input.RecordKeyDown(code);
    EXPECT_FALSE(input.IsKeyHeld(code)) << code;
    EXPECT_EQ(input.KeyHits(code), 0) << code;
    input.RecordKeyUp(code);
  }
  EXPECT_EQ(input.keyHitQueueLength, 0);
  EXPECT_EQ(input.MouseButtonHits(-1), 0);
  EXPECT_EQ(input.MouseButtonHits(511), 0);
  input.SetTouch(32, 1, 1);
  input.SetTouch(-1, 1, 1);
}

TEST(InputDevice, MidiNotesWaitAcrossUpdatesInOrderUpToTheBacklog) {
  c_InputDevice input;
  for (int note : {60, 64, 67, -1, 128}) input.RecordMidiNote(note);
  input.ClearUpdateInput();
  EXPECT_EQ(input.NextMidiNote(), 60);
  input.ClearUpdateInput();
  EXPECT_EQ(input.NextMidiNote(), 64);
  EXPECT_EQ(input.NextMidiNote(), 67);
  EXPECT_EQ(input.NextMidiNote(), -1);  // the two out-of-range notes were never kept

  for (size_t i = 0; i < kMidiNoteBacklog + 5; ++i) input.RecordMidiNote(static_cast<int>(i % 128));
  EXPECT_EQ(input.midiNotes.size(), kMidiNoteBacklog);
  EXPECT_EQ(input.midiNotes.back(), static_cast<int>((kMidiNoteBacklog - 1) % 128));
  input.ClearMidiNotes();
  EXPECT_EQ(input.NextMidiNote(), -1);
}

// Each character carries the place of the key press that typed it, also
// when it waits for a later update; characters of no press carry none.
TEST(InputDevice, TypedCharactersKeepThePlaceOfTheirKeyAcrossUpdates) {
  c_InputDevice input;
  auto press = [&](int label, int place, int typed) {
    input.RecordKeyDown(label);
    if (place) input.RecordKeyPosition(place);
    if (typed) input.RecordChar(typed);
    input.RecordKeyUp(label);
  };
  press('W', 'Z', 'w');        // a French "w" in the place of US "z"
  press(KeyLeft, KeyLeft, 0);  // a place that types nothing is not given...
  input.RecordChar(0xE9);      // ...to a character of no press
  input.RecordKeyDown('A');    // held: the first character has the place...
  input.RecordKeyPosition('Q');
  input.RecordChar('a');
  input.RecordKeyDown('A');  // ...a repeat's has none
  input.RecordChar('a');
  input.RecordKeyUp('A');
  input.RecordKeyPosition(512);  // outside the key space
  input.RecordChar('-');

  std::vector<std::pair<int, int>> got;
  for (int update = 0; update < 2; ++update) {  // one taken in the first update
    do {
      int c = input.NextTypedChar();
      if (c == 0) break;
      got.emplace_back(c, input.LastTypedCharPlace());
    } while (update > 0);
    input.ClearUpdateInput();
  }
  const std::vector<std::pair<int, int>> expected = {
      {'w', 'Z'}, {0xE9, 0}, {'a', 'Q'}, {'a', 0}, {'-', 0}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(input.NextTypedChar(), 0);
  EXPECT_EQ(input.LastTypedCharPlace(), 0);
}

TEST(InputDevice, NoGameMeansNoJoystickChanges) {
  c_InputDevice input;
  input.PollJoysticks();
  EXPECT_EQ(input.keyHitQueueLength, 0);
  for (int code = 256; code < 384; ++code) EXPECT_FALSE(input.IsKeyHeld(code));
}

}  // namespace
