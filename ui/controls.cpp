/*
 * Tests the pointer and the keys against fixed controls and writes the results straight into the
 * song and editor globals. The spinners are driven by tables that give each a position, a range
 * and a way to its value; the same tables serve ClampPanelFields, which applies the ranges without
 * any click. Each spinner writes its value back on every call, so ApplySpinners also pulls values
 * that are out of range back into it.
 */
#include "ui/controls.h"

#include <algorithm>

#include "shell/input_device.h"
#include "song/song.h"
#include "ui/editor_state.h"
#include "ui/remembered_settings.h"

bool Clicked() { return inputDevice->KeyHits(KeyMouseLeft) != 0; }

bool PointerInside(const HitBox& box) {
  float x = inputDevice->PointerPosX(), y = inputDevice->PointerPosY();
  return box.left < x && x < box.right && box.top < y && y < box.bottom;
}

bool ClickInside(const HitBox& box) { return Clicked() && PointerInside(box); }

bool KeyHit(int code) { return inputDevice->KeyHits(code) != 0; }

bool ControlKeyHit(int code) {
  // Ctrl + Alt + a key is a key of its own (ui/spoken_tracker.h), not Ctrl + that key.
  return inputDevice->KeyHitWithControl(code) && !inputDevice->IsKeyHeld(KeyAlt);
}

bool ControlAltKeyHit(int code) {
  return inputDevice->KeyHitWithControl(code) && inputDevice->IsKeyHeld(KeyAlt);
}

// The clamp runs without a click too: 20 with a maximum of 15 returns 15. At a limit, a click
// beyond it changes nothing.
int Spinner(ScreenPoint at, int value, int min, int max) {
  int result = value;
  if (ClickInside(SpinnerMinus(at)) && value > min) {
    result = value - 1;
  } else if (ClickInside(SpinnerPlus(at)) && value < max) {
    result = value + 1;
  }
  if (result < min) result = min;
  if (result > max) result = max;
  return result;
}

namespace {

// One spinner of the panel: where its graphic is, its range, and the value it
// steps. Values stored in another form (octave + 1, length in positions) are
// converted by get and set.
struct SpinnerSpec {
  ScreenPoint at;
  int min, max;
  int (*get)();
  void (*set)(int);
};

// Instrument fields stepped directly: field, position, range.
struct FieldSpinner {
  int field;
  ScreenPoint at;
  int min, max;
};

// ClampPanelFields picks the speed and length entries by index, 1 and 2, so reordering this table
// means changing it as well.
const SpinnerSpec kSongSpinners[] = {
    {kOctaveSpinner, 1, 4, [] { return entryOctave + 1; }, [](int v) { entryOctave = v - 1; }},
    {kSpeedSpinner, 1, 16, [] { return ticksPerRow; }, [](int v) { ticksPerRow = v; }},
    {kLengthSpinner, 1, kMaxSongPositions, [] { return songLengthRows / kPatternRows; },
     [](int v) { songLengthRows = v * kPatternRows; }},
    {kInstrumentSpinner, 1, 15, [] { return currentInstrument; },
     [](int v) { currentInstrument = v; }},
};

// clang-format off
const FieldSpinner kFieldSpinners[] = {
    {kWavField,      kWavSpinner,      1, 7},
    {kPwmField,      kPwmSpinner,      0, 15},
    {kE2pField,      kE2pSpinner,      0, 15},
    {kEnvField,      kEnvSpinner,      1, 255},
    {kArp1Field,     kArp1Spinner,     0, 12},
    {kArp2Field,     kArp2Spinner,     0, 12},
    {kArpSpeedField, kArpSpeedSpinner, 0, 15},
};
// clang-format on

}  // namespace

void ApplySpinners() {
  for (const SpinnerSpec& s : kSongSpinners) s.set(Spinner(s.at, s.get(), s.min, s.max));
  for (const FieldSpinner& f : kFieldSpinners) {
    int& value = CurrentInstrumentField(f.field);
    value = Spinner(f.at, value, f.min, f.max);
  }
  int& packed = CurrentInstrumentField(kSweepAmountField);
  // Two values share one field as 16 * sweep + amount: 53 is sweep 3, amount 5. They are stepped
  // apart, so amount stops at 0 or 15 and never carries into sweep.
  int sweep = packed / 16;
  int amount = packed - 16 * sweep;
  sweep = Spinner(kSweepSpinner, sweep, 0, 15);
  amount = Spinner(kAmountSpinner, amount, 0, 15);
  packed = amount + 16 * sweep;

  int& pattern = orderList[songPosition];
  pattern = Spinner(kPatternSpinner, pattern, 0, 255);
}

// Must give the same results as ApplySpinners without clicks, because the edit history uses it to
// recognise changes that came from clamping alone. A packed 300 splits into 18 and 12 and becomes
// 15 * 16 + 12 = 252; a length of 70 rows becomes 64, whole patterns only.
void ClampPanelFields(int* fields, int& lengthRows, int& speed) {
  auto clamp = [](int value, int min, int max) { return std::clamp(value, min, max); };
  for (const FieldSpinner& f : kFieldSpinners)
    fields[f.field] = clamp(fields[f.field], f.min, f.max);
  int& packed = fields[kSweepAmountField];
  int sweep = packed / 16;
  int amount = clamp(packed - 16 * sweep, 0, 15);
  packed = amount + 16 * clamp(sweep, 0, 15);
  const SpinnerSpec& length = kSongSpinners[2];
  const SpinnerSpec& speedSpinner = kSongSpinners[1];
  lengthRows = clamp(lengthRows / kPatternRows, length.min, length.max) * kPatternRows;
  speed = clamp(speed, speedSpinner.min, speedSpinner.max);
}

void ApplyVoiceSwitches() {
  for (int v = 1; v <= kVoices; ++v) {
    // Voice 1 is on F5. Key and click are joined in one condition, so both in the same update
    // toggle once.
    if (KeyHit(KeyF4 + v) || ClickInside(VoiceSwitch(v))) {
      // Counts 1 to 0, and 0 through -1 back to 1.
      voiceEnable[v] -= 1;
      if (voiceEnable[v] == -1) voiceEnable[v] = 1;
    }
  }
}

void ApplyLayoutSwitch() {
  // Either button steps to the next layout, whichever was clicked, and the last wraps to the
  // first.
  if (ClickInside(kLayoutButtons.First()) || ClickInside(kLayoutButtons.Second())) {
    layoutIndex += 1;
    if (layoutIndex == kLayoutCount) layoutIndex = 0;
    layoutName = LayoutNameOf(layoutIndex);
    RememberSettings();
  }
}

// An index out of range gives the name of the DE layout, so the result is always a real layout
// name.
String LayoutNameOf(int index) {
  static const char16_t* const kLayoutNames[kLayoutCount] = {u"DE", u"US", u"KEY"};
  return index >= 0 && index < kLayoutCount ? kLayoutNames[index] : kLayoutNames[kLayoutDe];
}

int LayoutIndexOf(const String& name) {
  for (int i = 0; i < kLayoutCount; ++i)
    if (LayoutNameOf(i) == name) return i;
  return -1;
}
