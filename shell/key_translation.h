// Platform keys to the framework's key codes (numbered like Windows virtual
// keys), and the characters the editing keys send besides their key code.
// Used by the GLFW key callback and by OpenWindow's release of held keys.
#pragma once

// The key code of a GLFW key, or 0 when the key produces no event.
int TranslateGlfwKey(int glfwKey);

// GLFW names keys by where they sit on a US keyboard; what a user reads on
// the key comes from the keyboard layout (glfwGetKeyName).
// - A letter key whose layout name is a single ASCII letter becomes the GLFW
//   key of that letter, so Ctrl + Z is the key marked Z on a German keyboard
//   too.
// - A key of the main block named "+" or "=" becomes GLFW_KEY_EQUAL (the
//   plus key, code 187), one named "-" GLFW_KEY_MINUS (code 189); the keys in
//   those two places on a US keyboard, when their name is another character
//   (the German "ß"), become GLFW_KEY_UNKNOWN, as they are no plus or minus.
// Every other key, and a key without a name, stays.
int KeyByLayoutName(int glfwKey, const char* layoutName);

// The character sent as EvKeyChar after a key-down (press or repeat) of the
// code, or 0 when the key sends none: Backspace, Tab, Enter and Escape their
// own code, Page up..Down and Insert 65536 + code, Delete 127.
int SynthesizedChar(int code);

class KoGame;

// What the GLFW key callback does with one key event: release -> EvKeyUp;
// press or repeat -> EvKeyDown and the key's synthesized character. Keys
// without a code and other actions are ignored.
void DispatchGlfwKey(KoGame& game, int glfwKey, int action);
