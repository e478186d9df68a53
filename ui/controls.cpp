#include "ui/controls.h"

#include "shell/input_device.h"
#include "song/song.h"
#include "ui/editor_state.h"

bool Clicked() { return inputDevice->KeyHits(KeyMouseLeft) != 0; }

bool PointerInside(float left, float right, float top, float bottom) {
  float x = inputDevice->PointerPosX(), y = inputDevice->PointerPosY();
  return left < x && x < right && top < y && y < bottom;
}

bool ClickInside(float left, float right, float top, float bottom) {
  return Clicked() && PointerInside(left, right, top, bottom);
}

bool KeyHit(int code) { return inputDevice->KeyHits(code) != 0; }

int ButtonHit(int x, int y, int code) { return ClickInside(x, x + 54, y + 2, y + 18) ? code : 0; }

int Spinner(int x, int y, int value, int min, int max) {
  int result = value;
  if (ClickInside(x, x + 16, y + 2, y + 14) && value > min) {
    result = value - 1;
  } else if (ClickInside(x + 16, x + 32, y + 2, y + 14) && value < max) {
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
  int x, y, min, max;
  int (*get)();
  void (*set)(int);
};

// Instrument fields stepped directly: field, position, range.
struct FieldSpinner {
  int field, x, y, min, max;
};

const SpinnerSpec kSongSpinners[] = {
    {473, 360, 1, 4, [] { return entryOctave + 1; }, [](int v) { entryOctave = v - 1; }},
    {473, 372, 1, 16, [] { return ticksPerRow; }, [](int v) { ticksPerRow = v; }},
    {473, 384, 1, 99, [] { return songLengthRows / kPatternRows; },
     [](int v) { songLengthRows = v * kPatternRows; }},
    {561, 144, 1, 15, [] { return currentInstrument; }, [](int v) { currentInstrument = v; }},
};

// clang-format off
const FieldSpinner kFieldSpinners[] = {
    {kWavField,      561, 168, 1, 7},
    {kPwmField,      561, 180, 0, 15},
    {kE2pField,      561, 216, 0, 15},
    {kEnvField,      561, 204, 1, 255},
    {kArp1Field,     561, 228, 0, 12},
    {kArp2Field,     593, 228, 0, 12},
    {kArpSpeedField, 561, 240, 0, 15},
};
// clang-format on

constexpr int kSweepX = 561, kSweepY = 192, kAmountX = 561, kAmountY = 252;
constexpr int kPatternSpinnerX = 385, kPatternSpinnerY = 12;

}  // namespace

void ApplySpinners() {
  for (const SpinnerSpec& s : kSongSpinners) s.set(Spinner(s.x, s.y, s.get(), s.min, s.max));
  for (const FieldSpinner& f : kFieldSpinners) {
    int& value = CurrentInstrumentField(f.field);
    value = Spinner(f.x, f.y, value, f.min, f.max);
  }
  int& packed = CurrentInstrumentField(kSweepAmountField);
  int sweep = packed / 16;
  int amount = packed - 16 * sweep;
  sweep = Spinner(kSweepX, kSweepY, sweep, 0, 15);
  amount = Spinner(kAmountX, kAmountY, amount, 0, 15);
  packed = amount + 16 * sweep;

  int& pattern = orderList[songPosition];
  pattern = Spinner(kPatternSpinnerX, kPatternSpinnerY, pattern, 0, 255);
}

void ApplyVoiceSwitches() {
  for (int v = 1; v <= kVoices; ++v) {
    float left = 44 + 66 * (v - 1);
    if (KeyHit(KeyF4 + v) || ClickInside(left, left + 54, 410, 426)) {
      voiceEnable[v] -= 1;
      if (voiceEnable[v] == -1) voiceEnable[v] = 1;
    }
  }
}

void ApplyLayoutSwitch() {
  if (ClickInside(516, 570, 442, 458) || ClickInside(570, 624, 442, 458)) {
    layoutIndex += 1;
    if (layoutIndex == 2) layoutIndex = 0;
    layoutName = layoutIndex == 1 ? u"US" : u"DE";
  }
}
