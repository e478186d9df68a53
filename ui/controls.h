// Hit tests of the tracker's immediate-mode controls: every control is a
// fixed rectangle of the screen tested against the pointer in each update
// with open intervals, acting once per left-button hit. Also the panel
// spinners (applied in their fixed order, clamping in every update of
// Editing and Standby), the voice switches and the keyboard layout switch.
// Called from c_SoundEngine::Update and the editor step; main thread only.
#pragma once

// An update in which the left mouse button went down.
bool Clicked();
// The pointer strictly inside left < x < right, top < y < bottom.
bool PointerInside(float left, float right, float top, float bottom);
// Clicked() and PointerInside(...).
bool ClickInside(float left, float right, float top, float bottom);
bool KeyHit(int code);

// code when there is a click with x < mouse x < x + 54 and y + 2 < mouse y < y + 18, else 0.
int ButtonHit(int x, int y, int code);

// value stepped by a click on the minus or plus half of the spinner graphic at
// (x, y), then clamped into min..max.
int Spinner(int x, int y, int value, int min, int max);

// Applies the panel spinners and the pattern-number spinner, in their order.
void ApplySpinners();

// F5..F8 or a click on the on/off labels toggle voiceEnable (once per update).
void ApplyVoiceSwitches();
// A click on "Layout DE"/"Layout US" switches the keyboard layout.
void ApplyLayoutSwitch();
