// What the keyboard, the mouse and up to four joysticks did since the last
// update: held keys, hit counts, typed characters and the pointer position.
// Filled by game events, read by the application's Update, cleared after it.
// Main thread only.
//
// Codes outside 1..511 read as not held and never hit. At most 33 key hits
// (the left button and touch 0 count one each) are kept per update; beyond
// that keys are still held but not counted. The character queue holds 32;
// further characters are dropped. An update that reads characters one at a
// time gets the ones it did not read in the next updates, in order; an update
// that reads none drops them, so nothing typed while no one listens (the song
// playing) turns up later.
//
// MIDI note-ons are kept differently: they wait from one update to the next
// until the application takes them, one at a time, so a chord or a burst
// loses no note (up to kMidiNoteBacklog waiting; newer ones are dropped).
#pragma once

#include <deque>

#include "runtime/object.h"

// Key codes 0..511 (keyboard keys numbered like Windows virtual keys).
constexpr int KeyMouseLeft = 1, KeyMouseRight = 2, KeyMouseMiddle = 3;
constexpr int KeyBackspace = 8, KeyTab = 9, KeyEnter = 13, KeyShift = 16, KeyControl = 17;
constexpr int KeyAlt = 18;
constexpr int KeyEscape = 27, KeySpace = 32, KeyPageUp = 33, KeyPageDown = 34, KeyEnd = 35;
constexpr int KeyHome = 36, KeyLeft = 37, KeyUp = 38, KeyRight = 39, KeyDown = 40;
constexpr int KeyInsert = 45, KeyDelete = 46;
constexpr int KeyScrollLock = 145;
constexpr int KeyNumAdd = 107, KeyNumSubtract = 109, KeyPlus = 187, KeyMinus = 189;
constexpr int KeyF1 = 112, KeyF2 = 113, KeyF3 = 114, KeyF4 = 115, KeyF5 = 116, KeyF6 = 117;
constexpr int KeyF7 = 118, KeyF8 = 119, KeyF9 = 120, KeyF10 = 121, KeyF11 = 122, KeyF12 = 123;
constexpr int KeyTouch0 = 384;
constexpr int KeyCodeBack = 416;
constexpr int KeyCodeClose = 432;

// Game event kinds.
constexpr int EvKeyDown = 1, EvKeyUp = 2, EvKeyChar = 3, EvMouseDown = 4, EvMouseUp = 5;
constexpr int EvMouseMove = 6, EvTouchDown = 7, EvTouchUp = 8, EvTouchMove = 9;
constexpr int EvAcceleration = 10;
constexpr int EvMidiNoteOn = 11;  // data: note 0..127, value: velocity 1..127
// data: the code of the key at that place of a US keyboard, whatever the key's
// label; sent after the key-down of a press (not of a repeat), before the
// character the press types.
constexpr int EvKeyPosition = 12;

constexpr std::size_t kMidiNoteBacklog = 4096;
constexpr int kJoystickPorts = 4;

class c_JoyState : public Object {
 public:
  float stickX[2] = {0, 0}, stickY[2] = {0, 0}, stickZ[2] = {0, 0};
  bool joyButtons[32] = {};
};

class c_InputDevice : public Object {
 public:
  c_InputDevice();

  // Queries of the application.
  bool IsKeyHeld(int code) const;
  int KeyHits(int code) const;
  // Whether the key was hit while Control was down. An update that takes in
  // several presses at once (a slow frame) must not read "q, then Control"
  // as Control + Q, so the shortcut keys ask this rather than whether
  // Control is held now.
  bool KeyHitWithControl(int code) const;
  int MouseButtonHits(int button) const;
  int NextTypedChar();
  // The place (an EvKeyPosition code) of the key press that typed the
  // character NextTypedChar returned last; 0 for a character of no press
  // (a repeat, an input method, an editing key's own character).
  int LastTypedCharPlace() const { return lastCharPlace; }
  // The oldest waiting MIDI note (0..127, MIDI 60 = middle C), or -1.
  int NextMidiNote();
  float PointerPosX() const { return pointerX; }
  float PointerPosY() const { return pointerY; }
  // Wheel turned since the last update, in notches (positive: away from the
  // user); the sum of every pointer event's z.
  float WheelSinceUpdate() const { return wheelMoved; }

  // Steps used by the game delegate.
  void RecordKeyDown(int code);
  void RecordKeyUp(int code);
  void RecordChar(int code);
  // The place of the key just pressed: the character it types next is
  // recorded with it.
  void RecordKeyPosition(int code);
  void PollJoysticks();
  void ClearUpdateInput();
  void RecordMidiNote(int note);
  // Drops the waiting MIDI notes (the application does while it does not edit).
  void ClearMidiNotes() { midiNotes.clear(); }
  void SetPointer(float x, float y) {
    pointerX = x;
    pointerY = y;
  }
  void SetWheel(float z) {
    wheelValue = z;
    wheelMoved += z;
  }
  void SetTouch(int index, float x, float y);
  void SetAcceleration(float x, float y, float z);

  c_JoyState* joyStates[kJoystickPorts];
  bool keyDownState[512] = {};
  int keyHitQueueLength = 0;
  int keyHitQueue[33] = {};
  int keyHitCount[512] = {};
  bool keyHitWithControl[512] = {};
  int charGet = 0;
  int charPut = 0;
  int charQueue[32] = {};
  int charPlaces[32] = {};  // the place each character was typed at, or 0
  int pendingPlace = 0;     // of the key press whose character comes next
  int lastCharPlace = 0;
  float pointerX = 0, pointerY = 0;
  float wheelValue = 0;
  float wheelMoved = 0;  // cleared after every update, like the hits
  float touchX[32] = {}, touchY[32] = {};
  float accelX = 0, accelY = 0, accelZ = 0;
  std::deque<int> midiNotes;

 private:
  // Marks a code held and counts its hit while the hit queue has room.
  void PressKey(int code);
  void ReleaseKey(int code);
};

extern c_InputDevice* inputDevice;
