/*
 * Maps GLFW keys to key codes, and key codes to the characters that go with them. KeyByLayoutName
 * returns a GLFW key again, so its result can go through TranslateGlfwKey, whose code is in turn
 * what SynthesizedChar takes. The functions keep no state, and 0 stands for no code or no
 * character.
 */
#include "shell/key_translation.h"

#include <GLFW/glfw3.h>

namespace {

// A row for a key whose code does not follow from its GLFW number by arithmetic. Left and right
// modifiers share a code, so a code does not lead back to one key.
struct KeyPair {
  int glfwKey;
  int code;
};

// clang-format off
constexpr KeyPair kKeyTable[] = {
    {GLFW_KEY_SPACE, 32},         {GLFW_KEY_APOSTROPHE, 222},   {GLFW_KEY_COMMA, 188},
    {GLFW_KEY_MINUS, 189},        {GLFW_KEY_PERIOD, 190},       {GLFW_KEY_SLASH, 191},
    {GLFW_KEY_SEMICOLON, 186},    {GLFW_KEY_EQUAL, 187},        {GLFW_KEY_LEFT_BRACKET, 219},
    {GLFW_KEY_BACKSLASH, 220},    {GLFW_KEY_RIGHT_BRACKET, 221}, {GLFW_KEY_GRAVE_ACCENT, 192},
    {GLFW_KEY_ESCAPE, 27},        {GLFW_KEY_ENTER, 13},         {GLFW_KEY_TAB, 9},
    {GLFW_KEY_BACKSPACE, 8},      {GLFW_KEY_INSERT, 45},        {GLFW_KEY_DELETE, 46},
    {GLFW_KEY_RIGHT, 39},         {GLFW_KEY_LEFT, 37},          {GLFW_KEY_DOWN, 40},
    {GLFW_KEY_UP, 38},            {GLFW_KEY_PAGE_UP, 33},       {GLFW_KEY_PAGE_DOWN, 34},
    {GLFW_KEY_HOME, 36},          {GLFW_KEY_END, 35},           {GLFW_KEY_KP_DECIMAL, 110},
    {GLFW_KEY_KP_DIVIDE, 111},    {GLFW_KEY_KP_MULTIPLY, 106},  {GLFW_KEY_KP_SUBTRACT, 109},
    {GLFW_KEY_KP_ADD, 107},       {GLFW_KEY_LEFT_SHIFT, 16},    {GLFW_KEY_RIGHT_SHIFT, 16},
    {GLFW_KEY_LEFT_CONTROL, 17},  {GLFW_KEY_RIGHT_CONTROL, 17}, {GLFW_KEY_LEFT_ALT, 18},
    {GLFW_KEY_RIGHT_ALT, 18},
};
// clang-format on

}  // namespace

int TranslateGlfwKey(int key) {
  if ((key >= GLFW_KEY_0 && key <= GLFW_KEY_9) || (key >= GLFW_KEY_A && key <= GLFW_KEY_Z)) {
    return key;  // GLFW numbers these by their ASCII codes, as the key codes do
  }
  // F5 gives 112 + 4 = 116; F13 and up fall through to the table, which lacks them, and end as 0.
  if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) return 112 + (key - GLFW_KEY_F1);
  if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return 96 + (key - GLFW_KEY_KP_0);
  for (const KeyPair& pair : kKeyTable) {
    if (pair.glfwKey == key) return pair.code;
  }
  return 0;
}

namespace {

// The plus and minus keys of the main block, by their layout name.
int PlusOrMinusKeyByName(int key, const char* name) {
  // The caller has ruled out null and empty names, so name[1] is readable. A character outside
  // ASCII takes several UTF-8 bytes and never counts as one.
  const bool one = name[1] == 0;
  if (one && (name[0] == '+' || name[0] == '=')) return GLFW_KEY_EQUAL;
  if (one && name[0] == '-') return GLFW_KEY_MINUS;
  // Must follow the label checks: a minus key labelled "+" has already become the plus key by now.
  if (key == GLFW_KEY_EQUAL || key == GLFW_KEY_MINUS) return GLFW_KEY_UNKNOWN;
  return key;
}

}  // namespace

int KeyByLayoutName(int key, const char* name) {
  if (name == nullptr || name[0] == 0) return key;
  const bool letterKey = key >= GLFW_KEY_A && key <= GLFW_KEY_Z;
  const bool digitKey = key >= GLFW_KEY_0 && key <= GLFW_KEY_9;
  // GLFW names the printable keys of the main block, and the keypad's.
  const bool punctuationKey =
      key >= GLFW_KEY_APOSTROPHE && key <= GLFW_KEY_WORLD_2 && !letterKey && !digitKey;
  // Space lies below this range and the keypad above it, so a keypad "+" keeps its own key.
  if (punctuationKey) return PlusOrMinusKeyByName(key, name);
  if (!letterKey || name[1] != 0) return key;
  char letter = name[0];
  if (letter >= 'a' && letter <= 'z') return GLFW_KEY_A + (letter - 'a');
  if (letter >= 'A' && letter <= 'Z') return GLFW_KEY_A + (letter - 'A');
  return key;
}

int SynthesizedChar(int code) {
  switch (code) {
    case 8:
    case 9:
    case 13:
    case 27: return code;
    case 46: return 127;
    default:
      // The offset keeps these apart from printable characters: Right is code 39, which is also
      // the apostrophe's character.
      if ((code >= 33 && code <= 40) || code == 45) return 65536 + code;
      return 0;
  }
}
