/*
 * Pins down the three key functions with tables of input and expected result, each run by one loop
 * at the end of its test. The functions are tested one at a time, so the layout test compares GLFW
 * keys, while the character test starts from key codes. Changing a mapping means changing its row
 * here as well.
 */
#include "shell/key_translation.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace {

// Covers each row of the translation table, plus both ends of the computed ranges: 0 and 9, A and
// Z, F1 and F12, keypad 0 and 9. F13 lies just past a range and must give 0, as must
// GLFW_KEY_UNKNOWN, the result KeyByLayoutName can hand on.
TEST(KeyTranslation, TableOfPlatformKeys) {
  // clang-format off
  struct Case {
    int glfwKey, code;
  } cases[] = {
      {GLFW_KEY_0, 48},           {GLFW_KEY_9, 57},          {GLFW_KEY_A, 65},
      {GLFW_KEY_Z, 90},           {GLFW_KEY_SPACE, 32},      {GLFW_KEY_APOSTROPHE, 222},
      {GLFW_KEY_COMMA, 188},      {GLFW_KEY_MINUS, 189},     {GLFW_KEY_PERIOD, 190},
      {GLFW_KEY_SLASH, 191},      {GLFW_KEY_SEMICOLON, 186}, {GLFW_KEY_EQUAL, 187},
      {GLFW_KEY_LEFT_BRACKET, 219}, {GLFW_KEY_BACKSLASH, 220}, {GLFW_KEY_RIGHT_BRACKET, 221},
      {GLFW_KEY_GRAVE_ACCENT, 192}, {GLFW_KEY_ESCAPE, 27},   {GLFW_KEY_ENTER, 13},
      {GLFW_KEY_TAB, 9},          {GLFW_KEY_BACKSPACE, 8},   {GLFW_KEY_INSERT, 45},
      {GLFW_KEY_DELETE, 46},      {GLFW_KEY_RIGHT, 39},      {GLFW_KEY_LEFT, 37},
      {GLFW_KEY_DOWN, 40},        {GLFW_KEY_UP, 38},         {GLFW_KEY_PAGE_UP, 33},
      {GLFW_KEY_PAGE_DOWN, 34},   {GLFW_KEY_HOME, 36},       {GLFW_KEY_END, 35},
      {GLFW_KEY_F1, 112},         {GLFW_KEY_F12, 123},       {GLFW_KEY_KP_0, 96},
      {GLFW_KEY_KP_9, 105},       {GLFW_KEY_KP_DECIMAL, 110}, {GLFW_KEY_KP_DIVIDE, 111},
      {GLFW_KEY_KP_MULTIPLY, 106}, {GLFW_KEY_KP_SUBTRACT, 109}, {GLFW_KEY_KP_ADD, 107},
      {GLFW_KEY_LEFT_SHIFT, 16},  {GLFW_KEY_RIGHT_SHIFT, 16}, {GLFW_KEY_LEFT_CONTROL, 17},
      {GLFW_KEY_RIGHT_CONTROL, 17}, {GLFW_KEY_LEFT_ALT, 18},  {GLFW_KEY_RIGHT_ALT, 18},
      // Keys that produce no event.
      {GLFW_KEY_KP_ENTER, 0},     {GLFW_KEY_KP_EQUAL, 0},
      {GLFW_KEY_LEFT_SUPER, 0},   {GLFW_KEY_MENU, 0},        {GLFW_KEY_CAPS_LOCK, 0},
      {GLFW_KEY_PRINT_SCREEN, 0}, {GLFW_KEY_PAUSE, 0},       {GLFW_KEY_F13, 0},
      {GLFW_KEY_WORLD_1, 0},      {GLFW_KEY_UNKNOWN, 0},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(TranslateGlfwKey(c.glfwKey), c.code) << c.glfwKey;
}

// Labels outside ASCII are written as UTF-8 bytes, so one visible character has a length of two or
// more. On a letter key such a label changes nothing, while on the plus or minus key it yields
// GLFW_KEY_UNKNOWN.
TEST(KeyTranslation, LetterPlusAndMinusKeysFollowTheLayoutsLabels) {
  const struct {
    int glfwKey;
    // Null and empty both mean no label and leave the key as it is, even the plus key, which a
    // foreign label would turn into GLFW_KEY_UNKNOWN.
    const char* name;
    int result;
  } cases[] = {
      {GLFW_KEY_Y, "z", GLFW_KEY_Z},  // German: the key right of T is Z
      {GLFW_KEY_Z, "y", GLFW_KEY_Y},
      {GLFW_KEY_Q, "a", GLFW_KEY_A},  // French
      {GLFW_KEY_Z, "Z", GLFW_KEY_Z},
      {GLFW_KEY_Z, nullptr, GLFW_KEY_Z},
      {GLFW_KEY_Z, "", GLFW_KEY_Z},
      {GLFW_KEY_Z, "\xd1\x8f", GLFW_KEY_Z},  // Cyrillic: not a Latin letter
      {GLFW_KEY_Z, "zz", GLFW_KEY_Z},
      {GLFW_KEY_Z, "1", GLFW_KEY_Z},
      {GLFW_KEY_SEMICOLON, "o", GLFW_KEY_SEMICOLON},  // only letter keys take letters
      {GLFW_KEY_F1, nullptr, GLFW_KEY_F1},
      {GLFW_KEY_EQUAL, "=", GLFW_KEY_EQUAL},  // US: plus is Shift + "="
      {GLFW_KEY_MINUS, "-", GLFW_KEY_MINUS},
      {GLFW_KEY_RIGHT_BRACKET, "+", GLFW_KEY_EQUAL},  // German
      {GLFW_KEY_SLASH, "-", GLFW_KEY_MINUS},
      {GLFW_KEY_MINUS, "\xc3\x9f", GLFW_KEY_UNKNOWN},  // German sharp s: no minus
      {GLFW_KEY_EQUAL, "\xc2\xb4", GLFW_KEY_UNKNOWN},  // German acute accent
      {GLFW_KEY_EQUAL, nullptr, GLFW_KEY_EQUAL},       // a dead key may have no name
      {GLFW_KEY_MINUS, "+", GLFW_KEY_EQUAL},           // Swedish
      {GLFW_KEY_BACKSLASH, "#", GLFW_KEY_BACKSLASH},
      {GLFW_KEY_1, "+", GLFW_KEY_1},  // digits keep their place
      {GLFW_KEY_Q, "+", GLFW_KEY_Q},
      {GLFW_KEY_KP_ADD, "+", GLFW_KEY_KP_ADD},  // the keypad has keys of its own
      {GLFW_KEY_KP_SUBTRACT, "-", GLFW_KEY_KP_SUBTRACT},
  };
  // All rows share one expectation, so the key and its label are printed to tell which row failed.
  for (const auto& c : cases)
    EXPECT_EQ(KeyByLayoutName(c.glfwKey, c.name), c.result)
        << c.glfwKey << " " << (c.name ? c.name : "(no name)");
}

// Runs through the whole span 33..40, not just its ends, and through Insert (45) and Delete (46),
// which are neighbours but follow different rules. Space, A, F1 and Shift (32, 65, 112, 16) stand
// for keys that send nothing extra.
TEST(KeyTranslation, EditingKeysSendCharacters) {
  struct Case {
    // Offset characters need more than 16 bits, as 65536 + 33 = 65569 shows, hence an int.
    int code, ch;
  } cases[] = {
      {8, 8},           {9, 9},           {13, 13},         {27, 27},         {33, 65536 + 33},
      {34, 65536 + 34}, {35, 65536 + 35}, {36, 65536 + 36}, {37, 65536 + 37}, {38, 65536 + 38},
      {39, 65536 + 39}, {40, 65536 + 40}, {45, 65536 + 45}, {46, 127},        {32, 0},
      {65, 0},          {112, 0},         {16, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SynthesizedChar(c.code), c.ch) << c.code;
}

}  // namespace
