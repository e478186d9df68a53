// The file name and description fields typed through the input device.
#include <gtest/gtest.h>

#include "shell/input_device.h"
#include "song/song.h"
#include "ui/editor_state.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

class TextFieldTest : public TrackerTest {
 protected:
  void ClickFileName() {
    app.Click(200, 450);
    app.Update();
  }
  void ClickDescription() {
    app.Click(500, 130);
    app.Update();
  }
  void Press(int key) {
    app.PressKey(key);
    app.Update();
  }
};

TEST_F(TextFieldTest, FileNameTakesCapitalsAsSmallLettersAndRefusesOthers) {
  ClickFileName();
  EXPECT_EQ(fileNameEntryActive, 1);
  TypeEach("Hello World!");
  EXPECT_EQ(songFileName, u"hello world!");
  TypeEach("#:\\*?");
  EXPECT_EQ(songFileName, u"hello world!");
  app.Type(u"\u00fc\u00c4\u00f6");  // one character per update, the rest in the next ones
  app.Update();
  EXPECT_EQ(songFileName, u"hello world!\u00fc");
  app.Type(u"\u00e9\u00dc");
  app.Update(4);
  EXPECT_EQ(songFileName, u"hello world!\u00fc\u00e4\u00f6\u00fc");
}

// Everything typed within one update arrives, in order, Enter and Backspace
// included; what follows Enter goes to the pattern.
TEST_F(TextFieldTest, KeysTypedFasterThanTheUpdatesActInTheirOrder) {
  app.PressKey(KeySpace);
  app.Update();
  ClickFileName();
  app.Type("songx");
  app.PressKey(KeyBackspace);
  app.PressKey(KeyLeft);  // its character is passed over
  app.Type(".dat");
  app.PressKey(KeyEnter);
  app.Type("q");
  app.Update();
  EXPECT_EQ(songFileName, u"s");
  app.Update(10);
  EXPECT_EQ(songFileName, u"song.dat");
  EXPECT_EQ(fileNameEntryActive, 0);
  EXPECT_EQ(noteTrack[1][0], u'.');  // Standby: "q" only plays

  ClickDescription();
  app.Type("bass");
  app.PressKey(KeyEnter);
  app.Update(6);
  EXPECT_EQ(instrumentDescriptions[1], u"bass" + String(17, u' '));
  EXPECT_EQ(descriptionEntryActive, 0);
}

// One text cursor at a time: starting one field ends the other (the
// description padded as Enter does), and typing goes to the new one only.
TEST_F(TextFieldTest, StartingOneFieldEndsTheOther) {
  ClickFileName();
  TypeEach("ab");
  ClickDescription();
  EXPECT_EQ(fileNameEntryActive, 0);
  EXPECT_EQ(descriptionEntryActive, 1);
  TypeEach("cd");
  ClickFileName();
  EXPECT_EQ(descriptionEntryActive, 0);
  EXPECT_EQ(fileNameEntryActive, 1);
  TypeEach("e");
  EXPECT_EQ(songFileName, u"abe");
  EXPECT_EQ(instrumentDescriptions[1], u"cd" + String(19, u' '));
}

TEST_F(TextFieldTest, FileNameStopsAtThirtyTwoCharactersAndBackspaceRemovesOne) {
  ClickFileName();
  TypeEach(std::string(40, 'x'));
  EXPECT_EQ(songFileName, String(32, u'x'));
  Press(KeyBackspace);
  EXPECT_EQ(songFileName, String(31, u'x'));
  Press(KeyDelete);
  EXPECT_EQ(songFileName, String(30, u'x'));
  Press(KeyEnter);
  EXPECT_EQ(fileNameEntryActive, 0);
  app.Render();
  EXPECT_EQ(app.TextAt(0, 441, 31), " " + std::string(30, 'x'));
}

TEST_F(TextFieldTest, ClickingTheFileNameKeepsTheName) {
  songFileName = u"song.dat";
  ClickFileName();
  TypeEach("x");
  EXPECT_EQ(songFileName, u"song.datx");
  ClickFileName();  // again, while active
  EXPECT_EQ(songFileName, u"song.datx");
}

TEST_F(TextFieldTest, BackspaceOnAnEmptyNameDoesNothing) {
  ClickFileName();
  Press(KeyBackspace);
  EXPECT_EQ(songFileName, u"");
  EXPECT_EQ(fileNameEntryActive, 1);
}

TEST_F(TextFieldTest, DescriptionIsEmptiedByTheClickAndPaddedByEnter) {
  instrumentDescriptions[1] = u"old text";
  ClickDescription();
  EXPECT_EQ(instrumentDescriptions[1], u"");
  EXPECT_EQ(descriptionEntryActive, 1);
  TypeEach("Bass Drum");  // capitals become small letters
  EXPECT_EQ(instrumentDescriptions[1], u"bass drum");
  Press(KeyEnter);
  EXPECT_EQ(instrumentDescriptions[1], u"bass drum" + String(12, u' '));
  EXPECT_EQ(descriptionEntryActive, 0);
  app.Render();
  EXPECT_EQ(app.TextAt(396, 123, 9), "bass drum");
}

// Every character a field takes is drawn: ä, ö and ü have glyphs of their
// own (the letter with two dots above), read back from the screen.
TEST_F(TextFieldTest, UmlautsAreDrawn) {
  ClickDescription();
  app.Type(u"a\u00e4\u00f6\u00fcu");
  app.Update(6);
  Press(KeyEnter);
  ASSERT_EQ(instrumentDescriptions[1].substr(0, 5), u"a\u00e4\u00f6\u00fcu");
  app.Render();
  const int y = 123;
  const uint32_t background = app.Pixel(396, y);
  // Ink at the dots (row 2, columns 2 and 6) and on the letter's last row.
  for (int i = 1; i <= 3; ++i) {
    const int x = 396 + 11 * i;
    EXPECT_NE(app.Pixel(x + 2, y + 2), background) << "left dot of letter " << i;
    EXPECT_NE(app.Pixel(x + 6, y + 2), background) << "right dot of letter " << i;
    EXPECT_EQ(app.Pixel(x + 4, y + 2), background) << "between the dots of letter " << i;
    EXPECT_NE(app.Pixel(x + 3, y + 9), background) << "foot of letter " << i;
  }
  // The pen moved on: the u after them is in the fifth cell.
  EXPECT_EQ(app.TextAt(396 + 44, y, 1), "u");
  EXPECT_EQ(app.TextAt(396, y, 1), "a");
}

TEST_F(TextFieldTest, DescriptionStopsAtTwentyOneAndBackspaceEmptiesIt) {
  ClickDescription();
  TypeEach(std::string(25, 'k'));
  EXPECT_EQ(instrumentDescriptions[1], String(21, u'k'));
  Press(KeyBackspace);
  EXPECT_EQ(instrumentDescriptions[1], u"");
  EXPECT_EQ(descriptionEntryActive, 1);
}

TEST_F(TextFieldTest, DescriptionBelongsToTheCurrentInstrument) {
  ClickUpdates(561 + 24, 144 + 8, 4);  // instrument 5
  ClickDescription();
  TypeEach("lead");
  Press(KeyEnter);
  EXPECT_EQ(instrumentDescriptions[5].substr(0, 4), u"lead");
  EXPECT_EQ(instrumentDescriptions[1], u"");
}

TEST_F(TextFieldTest, ATextFieldHoldsStandbySoNotesAreNotWritten) {
  app.PressKey(KeySpace);
  app.Update();
  ClickFileName();
  EXPECT_EQ(transportState, kStandby);
  app.PressKey(KeySpace);  // to Editing, but the field forces Standby again
  app.Type("q");
  app.Update();
  EXPECT_EQ(transportState, kStandby);
  EXPECT_EQ(songFileName, u"q");
  EXPECT_EQ(noteTrack[1][0], u'.');
}

}  // namespace
}  // namespace tracker_test
