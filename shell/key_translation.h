// Platform keys to the framework's key codes (numbered like Windows virtual
// keys), and the characters the editing keys send besides their key code.
// Used by the GLFW key callback and by OpenWindow's release of held keys.
#pragma once

// The key code of a GLFW key, or 0 when the key produces no event.
int TranslateGlfwKey(int glfwKey);

// GLFW names letter keys by where they sit on a US keyboard; the letter a
// user reads on the key comes from the keyboard layout (glfwGetKeyName).
// A letter key whose layout name is a single ASCII letter becomes the GLFW
// key of that letter, so Ctrl + Z is the key marked Z on a German keyboard
// too. Every other key, and a letter key with another name (or none), stays.
int LetterKeyByName(int glfwKey, const char* layoutName);

// The character sent as EvKeyChar after a key-down (press or repeat) of the
// code, or 0 when the key sends none: Backspace, Tab, Enter and Escape their
// own code, Page up..Down and Insert 65536 + code, Delete 127.
int SynthesizedChar(int code);

class KoGame;

// What the GLFW key callback does with one key event: release -> EvKeyUp;
// press or repeat -> EvKeyDown and the key's synthesized character. Keys
// without a code and other actions are ignored.
void DispatchGlfwKey(KoGame& game, int glfwKey, int action);
