// Hit tests of the tracker's immediate-mode controls: every control is a
// fixed rectangle of the screen (ui/regions.h) tested against the pointer in
// each update with open intervals, acting once per left-button hit. Also the panel
// spinners (applied in their fixed order, clamping in every update of
// Editing and Standby), the voice switches and the keyboard layout switch.
// Called from c_SoundEngine::Update and its editor steps (listed in
// ui/sound_engine.h); main thread only.
#pragma once

#include "runtime/text.h"
#include "ui/regions.h"

// An update in which the left mouse button went down.
bool Clicked();
// The pointer strictly inside the box.
bool PointerInside(const HitBox& box);
// Clicked() and PointerInside(box).
bool ClickInside(const HitBox& box);
bool KeyHit(int code);
// A hit of the key while Control is held and Alt is not (Ctrl + Z: code 'Z').
bool ControlKeyHit(int code);
// A hit of the key while Control and Alt are held.
bool ControlAltKeyHit(int code);

// value stepped by a click on the minus or plus half of the spinner graphic at
// at, then clamped into min..max.
int Spinner(ScreenPoint at, int value, int min, int max);

// Applies the panel spinners and the pattern-number spinner, in their order.
void ApplySpinners();

// F5..F8 or a click on the on/off labels toggle voiceEnable (once per update).
void ApplyVoiceSwitches();
// A click on "Layout DE", "Layout US" or "Layout KEY" switches to the next
// keyboard layout and remembers it.
void ApplyLayoutSwitch();

// The keyboard layouts by index (layoutIndex) and name (layoutName): piano
// keys by the typed character on a German ("DE") or a US ("US") keyboard, or
// by the key's position, that of the German piano rows ("KEY").
constexpr int kLayoutDe = 0, kLayoutUs = 1, kLayoutPositions = 2, kLayoutCount = 3;
String LayoutNameOf(int index);
// The index of a layout name, -1 for a name no layout has.
int LayoutIndexOf(const String& name);
