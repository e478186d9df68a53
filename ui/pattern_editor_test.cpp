// Pure rules of the pattern editor: order list editing, the keyboard layout,
// the characters note fields and text fields accept.
#include "ui/pattern_editor.h"

#include <gtest/gtest.h>

#include "song/song.h"
#include "ui/editor_state.h"
#include "ui/sound_engine.h"
#include "ui/text_fields.h"

namespace {

// Every test here starts from a freshly filled order list. The pattern k % 7 + 1 gives
// neighbouring entries different values and never yields 0, so a shift by one place shows up and
// an inserted 0 can't be mistaken for an old entry.
class OrderListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSongGlobals();
    for (int k = 0; k < kOrderLength; ++k) orderList[k] = k % 7 + 1;
  }
};

TEST_F(OrderListTest, InsertPutsAZeroAtThePositionAndDropsTheLastEntry) {
  orderList[0] = 5;
  orderList[1] = 6;
  InsertOrderEntry(0);
  EXPECT_EQ(orderList[0], 0);
  EXPECT_EQ(orderList[1], 5);
  EXPECT_EQ(orderList[2], 6);
  // The last entry now holds what entry 254 held, 254 % 7 + 1 = 3; its own former value was 4.
  EXPECT_EQ(orderList[255], 254 % 7 + 1);
}

TEST_F(OrderListTest, InsertAtTheLastPosition) {
  InsertOrderEntry(255);
  EXPECT_EQ(orderList[254], 254 % 7 + 1);
  EXPECT_EQ(orderList[255], 0);
}

TEST_F(OrderListTest, DeleteMovesTheRestOneEarlierAndKeepsTheLastEntry) {
  DeleteOrderEntry(1);
  EXPECT_EQ(orderList[0], 1);
  EXPECT_EQ(orderList[1], 3);
  // Entry 254 has taken the 4 of entry 255, which keeps it too, so the list ends in a duplicate.
  EXPECT_EQ(orderList[254], 255 % 7 + 1);
  EXPECT_EQ(orderList[255], 255 % 7 + 1);
}

TEST(KeyboardLayout, UsSwapsYAndZ) {
  const struct {
    int layout;
    int typed, entered;
  } cases[] = {{1, 'z', 'y'}, {1, 'Z', 'y'}, {1, 'y', 'z'}, {1, 'Y', 'z'}, {1, 'q', 'q'},
               {1, 0, 0},     {0, 'Y', 'Y'}, {0, 'z', 'z'}, {0, 'y', 'y'}};
  for (const auto& c : cases)
    EXPECT_EQ(ApplyLayout(c.typed, c.layout), c.entered) << c.layout << " " << char(c.typed);
}

TEST(NoteField, AcceptsExactlyTheNoteCharacters) {
  std::string accepted;
  // The range runs past 65535, so a code cut to 16 bits would show as an extra character: 0x10061
  // would pass as "a".
  for (int c = 0; c < 0x10100; ++c)
    if (IsNoteChar(c)) accepted += static_cast<char>(c);
  std::string expected = "#+";
  for (int c = '-'; c <= '<'; ++c) expected += static_cast<char>(c);
  for (int c = 'a'; c <= 127; ++c) expected += static_cast<char>(c);
  EXPECT_EQ(accepted, expected);
}

TEST(NoteField, InstrumentDigits) {
  EXPECT_EQ(InstrumentDigit(1), u'1');
  EXPECT_EQ(InstrumentDigit(9), u'9');
  EXPECT_EQ(InstrumentDigit(10), u'A');
  EXPECT_EQ(InstrumentDigit(15), u'F');
}

TEST(TextField, AcceptsExactlyTheFiftyOneNameCharacters) {
  std::u16string accepted;
  for (int c = 0; c < 0x10100; ++c)
    if (IsAllowedNameChar(c)) accepted += static_cast<char16_t>(c);
  EXPECT_EQ(accepted.size(), 51u);
  for (char16_t c : std::u16string(u"\u00fc\u00e4\u00f6 az!-._()&+[]/09"))
    EXPECT_TRUE(IsAllowedNameChar(c)) << int(c);
  // Capitals are refused, and 65536 + 37 checks that the code isn't shortened to 37 first.
  for (int c : {int('A'), int('Z'), int('#'), int('\\'), int(':'), int('\t'), 233, 220, 65536 + 37})
    EXPECT_FALSE(IsAllowedNameChar(c)) << c;
}

}  // namespace
