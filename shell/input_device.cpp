/*
 * Collects input events into per-update state and answers queries from it. Keyboard, mouse, touch
 * and joystick presses all end in PressKey and ReleaseKey, so they share one code space and one
 * hit queue. A typed character takes its place from pendingPlace, which relies on the order
 * RecordKeyDown, RecordKeyPosition, RecordChar. ClearUpdateInput closes an update: hits, wheel
 * turns and characters already read go, while held keys, the pointer and MIDI notes stay.
 */
#include "shell/input_device.h"

#include "shell/game.h"

c_InputDevice* inputDevice = nullptr;

namespace {

// These sizes repeat the array lengths written as literals in the class, so both have to change
// together.
constexpr int kKeyCodes = 512;
constexpr int kHitQueueSize = 33;
constexpr int kCharQueueSize = 32;
constexpr int kJoystickButtons = 32;
constexpr int kJoystickFirstCode = 256;

// Code 0 is excluded because it serves as "no key", for instance in pendingPlace.
bool ValidCode(int code) { return code >= 1 && code < kKeyCodes; }

}  // namespace

c_InputDevice::c_InputDevice() {
  for (c_JoyState*& state : joyStates) state = new c_JoyState();
}

bool c_InputDevice::IsKeyHeld(int code) const { return ValidCode(code) && keyDownState[code]; }

int c_InputDevice::KeyHits(int code) const { return ValidCode(code) ? keyHitCount[code] : 0; }

bool c_InputDevice::KeyHitWithControl(int code) const {
  return ValidCode(code) && keyHitWithControl[code];
}

int c_InputDevice::MouseButtonHits(int button) const {
  // Button 0 is code 1, so 510 is the last button that still maps to a valid code, 511.
  return button >= 0 && button <= 510 ? KeyHits(button + 1) : 0;
}

int c_InputDevice::NextTypedChar() {
  lastCharPlace = 0;
  if (charGet == charPut) return 0;
  lastCharPlace = charPlaces[charGet];
  return charQueue[charGet++];
}

int c_InputDevice::NextMidiNote() {
  if (midiNotes.empty()) return -1;
  int note = midiNotes.front();
  midiNotes.pop_front();
  return note;
}

void c_InputDevice::RecordMidiNote(int note) {
  if (note < 0 || note > 127 || midiNotes.size() >= kMidiNoteBacklog) return;
  midiNotes.push_back(note);
}

void c_InputDevice::PressKey(int code) {
  // Returning for a key already down is what keeps repeats and repeated joystick polls from
  // counting as new hits.
  if (!ValidCode(code) || keyDownState[code]) return;
  keyDownState[code] = true;
  if (keyHitQueueLength < kHitQueueSize) {
    keyHitCount[code] += 1;
    // Control's state is taken at the moment of the hit; once set, the flag lasts until
    // ClearUpdateInput, even if Control is released first.
    if (keyDownState[KeyControl] && code != KeyControl) keyHitWithControl[code] = true;
    keyHitQueue[keyHitQueueLength++] = code;
  }
}

void c_InputDevice::ReleaseKey(int code) {
  if (ValidCode(code)) keyDownState[code] = false;
}

// The left button and touch 0 are one pointer seen two ways: each follows the other.
void c_InputDevice::RecordKeyDown(int code) {
  pendingPlace = 0;  // a new press (or a repeat) comes before its own place
  if (!ValidCode(code) || keyDownState[code]) return;
  PressKey(code);
  // Calls PressKey directly, so the partner is not mirrored back; its hit takes a second queue
  // entry.
  if (code == KeyMouseLeft) PressKey(KeyTouch0);
  if (code == KeyTouch0) PressKey(KeyMouseLeft);
}

void c_InputDevice::RecordKeyUp(int code) {
  pendingPlace = 0;  // the press typed nothing
  if (!ValidCode(code) || !keyDownState[code]) return;
  ReleaseKey(code);
  if (code == KeyMouseLeft) ReleaseKey(KeyTouch0);
  if (code == KeyTouch0) ReleaseKey(KeyMouseLeft);
}

void c_InputDevice::RecordChar(int code) {
  if (charPut < kCharQueueSize) {
    charPlaces[charPut] = pendingPlace;
    charQueue[charPut++] = code;
  }
  // Cleared even when the queue was full, so a dropped character's place cannot pass to the next
  // one.
  pendingPlace = 0;
}

void c_InputDevice::RecordKeyPosition(int code) { pendingPlace = ValidCode(code) ? code : 0; }

void c_InputDevice::ClearUpdateInput() {
  // Only queued codes can have counts, so the other counters need no visit; a code queued twice is
  // simply zeroed twice.
  for (int i = 0; i < keyHitQueueLength; ++i) {
    keyHitCount[keyHitQueue[i]] = 0;
    keyHitWithControl[keyHitQueue[i]] = false;
  }
  keyHitQueueLength = 0;
  // Keys typed faster than the reader takes them wait for the next updates.
  int kept = charGet > 0 ? charPut - charGet : 0;
  // Copying upwards from index 0 is fine for overlapping ranges, since each source lies ahead of
  // its target.
  for (int i = 0; i < kept; ++i) {
    charQueue[i] = charQueue[charGet + i];
    charPlaces[i] = charPlaces[charGet + i];
  }
  pendingPlace = 0;  // a press and its character come in one event poll
  charGet = 0;
  charPut = kept;
  wheelMoved = 0;
}

void c_InputDevice::PollJoysticks() {
  if (!currentGame) return;
  for (int port = 0; port < kJoystickPorts; ++port) {
    c_JoyState* state = joyStates[port];
    if (!currentGame->ReadJoystick(port, state->stickX, state->stickY, state->stickZ,
                                   state->joyButtons)) {
      break;
    }
    for (int button = 0; button < kJoystickButtons; ++button) {
      // Ports take consecutive blocks of 32 codes: port 1, button 3 is 256 + 32 + 3 = 291, and the
      // last, port 3 button 31, is 383, just below KeyTouch0.
      int code = kJoystickFirstCode + port * kJoystickButtons + button;
      if (state->joyButtons[button]) {
        PressKey(code);
      } else {
        ReleaseKey(code);
      }
    }
  }
}

void c_InputDevice::SetTouch(int index, float x, float y) {
  if (index < 0 || index >= 32) return;
  touchX[index] = x;
  touchY[index] = y;
}

void c_InputDevice::SetAcceleration(float x, float y, float z) {
  accelX = x;
  accelY = y;
  accelZ = z;
}
