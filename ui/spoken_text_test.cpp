// The spoken texts as tables of cases: cells, panel values, typed
// characters, status texts and dialogs.
#include "ui/spoken_text.h"

#include <gtest/gtest.h>

#include "song/song.h"

namespace {

// The expected texts are narrow literals, so results are turned into UTF-8 before they are
// compared.
std::string Said(const String& text) { return EncodeUtf8(text); }

// Covers one full octave by its keys, then notes whose key index carries them past the octave
// digit. For example, '2' is at index 13, so with octave '0' it gives 13 / 12 = 1 and 13 % 12 = 1,
// "C sharp 1". The last rows hold a character that is no note key and an octave digit just above
// the highest one accepted.
TEST(SpokenText, EveryNoteNameWithAndWithoutSharp) {
  const struct {
    char16_t note, octave;
    const char* spoken;
  } cases[] = {
      // The lower piano row in octave digit 2: C to B.
      {u'y', u'2', "C 2"},
      {u's', u'2', "C sharp 2"},
      {u'x', u'2', "D 2"},
      {u'd', u'2', "D sharp 2"},
      {u'c', u'2', "E 2"},
      {u'v', u'2', "F 2"},
      {u'g', u'2', "F sharp 2"},
      {u'b', u'2', "G 2"},
      {u'h', u'2', "G sharp 2"},
      {u'n', u'2', "A 2"},
      {u'j', u'2', "A sharp 2"},
      {u'm', u'2', "B 2"},
      // The upper row runs on into the next octave.
      {u'q', u'2', "C 3"},
      {u'2', u'0', "C sharp 1"},
      {u'i', u'3', "C 5"},
      {u'9', u'3', "C sharp 5"},
      {u'p', u'3', "E 5"},
      {u'y', u'0', "C 0"},
      // Markers, whatever the octave digit.
      {u'.', u'0', "empty"},
      {u'<', u'0', "note off"},
      {u'+', u'0', "slide down"},
      {u'#', u'0', "slide up"},
      {u'-', u'0', "pattern end"},
      // What the screen shows as "???" or not at all.
      {u'A', u'2', "unknown note"},
      {u'y', u'4', "unknown note"},
  };
  // The note and octave are added to the failure message, since the spoken text alone would not
  // tell which row failed. The casts to char lose nothing because the characters in the table are
  // ASCII.
  for (const auto& c : cases)
    EXPECT_EQ(Said(SpokenNote(c.note, c.octave)), c.spoken) << char(c.note) << char(c.octave);
}

// Real notes keep a volume of 0 and name their instrument; markers drop both, but keep a volume
// other than 0. Stored digits come in either case, and both have to be spoken as capitals.
TEST(SpokenText, CellsWithTheirVolumeAndInstrument) {
  const struct {
    CellChars cell;
    const char* spoken;
  } cases[] = {
      {{u's', u'2', u'8', u'1'}, "C sharp 2, volume 8, instrument 1"},
      {{u'x', u'3', u'f', u'F'}, "D 3, volume F, instrument F"},
      {{u'y', u'1', u'0', u'0'}, "C 1, volume 0, instrument 0"},
      {{u'n', u'0', u'a', u'A'}, "A 0, volume A, instrument A"},
      {{u'.', u'0', u'0', u'0'}, "empty"},
      {{u'.', u'0', u'4', u'0'}, "empty, volume 4"},
      {{u'<', u'0', u'0', u'0'}, "note off"},
      {{u'+', u'0', u'c', u'0'}, "slide down, volume C"},
      {{u'#', u'0', u'2', u'0'}, "slide up, volume 2"},
      {{u'-', u'0', u'0', u'0'}, "pattern end"},
  };
  for (const auto& c : cases) EXPECT_EQ(Said(SpokenCell(c.cell)), c.spoken);
}

TEST(SpokenText, EveryVolumeDigitReadsAsTheScreenShowsIt) {
  // The two strings run in step: the digit at index i of the first must be spoken as the character
  // at index i of the second.
  const String digits = u"0123456789abcdef";
  const std::string shown = "0123456789ABCDEF";
  for (size_t i = 0; i < digits.size(); ++i)
    EXPECT_EQ(Said(SpokenVolume(digits[i])), "volume " + shown.substr(i, 1));
}

// Lines, positions and patterns are padded to two digits, while voices and most panel values take
// one.
TEST(SpokenText, PlacesAndPanelValuesInHex) {
  EXPECT_EQ(Said(LinePrefix(15)), "line 0F, ");
  EXPECT_EQ(Said(LinePrefix(0)), "line 00, ");
  EXPECT_EQ(Said(VoicePrefix(2)), "voice 2, ");
  EXPECT_EQ(Said(SpokenPosition(3, 5)), "position 03, pattern 05");
  // 255 is FF and 171 is 10 * 16 + 11, so AB: the largest value that two digits hold, and one with
  // two different letters.
  EXPECT_EQ(Said(SpokenPosition(255, 171)), "position FF, pattern AB");
  EXPECT_EQ(Said(SpokenSelection(4, 7, 1, 2)), "selected lines 04 to 07, voices 1 to 2");
  // A block of one line and one voice uses the singular for both and has no "to".
  EXPECT_EQ(Said(SpokenSelection(10, 10, 3, 3)), "selected line 0A, voice 3");
  EXPECT_EQ(Said(SpokenTransport(kPlaying)), "playing");
  EXPECT_EQ(Said(SpokenTransport(kEditing)), "editing");
  EXPECT_EQ(Said(SpokenTransport(kStandby)), "standby");
  EXPECT_EQ(Said(SpokenInstrument(2, u"bass drum            ")), "instrument 2, bass drum");
  // Instrument 12 reads as the single digit C, and a description of nothing but padding must leave
  // no comma behind.
  EXPECT_EQ(Said(SpokenInstrument(12, u"                     ")), "instrument C");
  EXPECT_EQ(Said(SpokenInstrument(1, u"")), "instrument 1");
  // The rows with 16 are the edge cases: a one-digit value such as speed grows to "10" instead of
  // failing, and length has two digits anyway. The value 0x47 shows two packed digits read side by
  // side.
  const struct {
    PanelValue which;
    int value;
    const char* spoken;
  } cases[] = {
      {PanelValue::kWav, 4, "WAV 4"},         {PanelValue::kEnv, 15, "ENV 0F"},
      {PanelValue::kEnv, 255, "ENV FF"},      {PanelValue::kSpeed, 6, "speed 6"},
      {PanelValue::kSpeed, 16, "speed 10"},   {PanelValue::kOctave, 3, "octave 3"},
      {PanelValue::kLength, 16, "length 10"}, {PanelValue::kArp, 0x47, "ARP 47"},
      {PanelValue::kPwm, 10, "PWM A"},        {PanelValue::kSwp, 0, "SWP 0"},
      {PanelValue::kE2p, 15, "E2P F"},        {PanelValue::kSpd, 1, "SPD 1"},
      {PanelValue::kAmt, 15, "AMT F"},
  };
  for (const auto& c : cases) EXPECT_EQ(Said(SpokenPanelValue(c.which, c.value)), c.spoken);
}

// Signs get names, while letters, digits and characters outside ASCII pass through unchanged; the
// last row expects the two UTF-8 bytes of its one character.
TEST(SpokenText, TypedCharactersAndWholeTexts) {
  const struct {
    char16_t c;
    const char* spoken;
  } cases[] = {
      {u'a', "a"},
      {u'7', "7"},
      {u' ', "space"},
      {u'.', "dot"},
      {u'-', "dash"},
      {u'_', "underscore"},
      {u'/', "slash"},
      {u'+', "plus"},
      {u'(', "left bracket"},
      {u'\u00fc', "\xc3\xbc"},
  };
  for (const auto& c : cases) EXPECT_EQ(Said(SpokenChar(c.c)), c.spoken);
  EXPECT_EQ(Said(SpokenFieldText(u"lead                 ")), "lead");
  // Spaces alone and no text at all must sound the same, so that an empty field is not met with
  // silence.
  EXPECT_EQ(Said(SpokenFieldText(u"   ")), "blank");
  EXPECT_EQ(Said(SpokenFieldText(u"")), "blank");
}

// The first status after an empty one is new even though it holds a number, because its words
// differ. The same text twice is not new; saying it again needs a separate request from the
// caller.
TEST(SpokenText, AStatusIsNewUnlessOnlyItsDigitsChanged) {
  EXPECT_TRUE(IsNewStatus(u"Standby...", u"File Saved..."));
  EXPECT_TRUE(IsNewStatus(u"Exporting 99%", u"Exported..."));
  EXPECT_TRUE(IsNewStatus(u"", u"Exporting 0%"));
  EXPECT_FALSE(IsNewStatus(u"Exporting 40%", u"Exporting 41%"));
  EXPECT_FALSE(IsNewStatus(u"File Saved...", u"File Saved..."));
}

// The first three titles are recognised by their wording and their text is ignored. "File
// Operation" puts its purpose before the question, and an unknown title gives way to the question
// alone.
TEST(SpokenText, DialogsSayWhatTheyAreFor) {
  EXPECT_EQ(Said(SpokenDialog(u"Save the Song in DATA/SONGS/ as...", u"")), "Save song");
  EXPECT_EQ(Said(SpokenDialog(u"Select a File from DATA/SONGS/ to Load!", u"")), "Load song");
  EXPECT_EQ(Said(SpokenDialog(u"Export the Song to an Audio File", u"")), "Export");
  EXPECT_EQ(Said(SpokenDialog(u"File Operation", u"Do you really want to continue ?")),
            "Save song, Do you really want to continue ?");
  EXPECT_EQ(Said(SpokenDialog(u"KVTR", u"Save changes to a.dat before quitting?")),
            "Save changes to a.dat before quitting?");
}

}  // namespace
