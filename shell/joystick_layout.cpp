/*
 * Translates a joystick's raw axes and buttons into six stick values and 32 button flags by table.
 * MapJoystick picks a layout from the axis and button counts, then reads each entry through
 * bounds-checked helpers, so a table may name inputs the device lacks.
 */
#include "shell/joystick_layout.h"

namespace {

// A stick value's source: an axis as it is, an axis negated, or a button as 1.0 / 0.0.
enum SourceKind { kAxis, kNegatedAxis, kButton };
struct StickSource {
  SourceKind kind;
  int index;
};

struct Layout {
  StickSource sticks[6];  // x0, y0, z0, x1, y1, z1
  // Position is the resulting button, value the platform's button: in kOtherJoystick,
  // joyButtons[0] comes from platform button 1.
  int buttons[14];
};

// Axis 2 feeds both z values with opposite signs: a reading of 0.5 gives z0 = 0.5 and z1 = -0.5.
constexpr Layout kFiveAxisPad = {
    {{kAxis, 0}, {kNegatedAxis, 1}, {kAxis, 2}, {kAxis, 4}, {kNegatedAxis, 3}, {kNegatedAxis, 2}},
    {0, 1, 2, 3, 4, 5, 6, 7, 13, 10, 11, 12, 8, 9}};

constexpr Layout kOtherJoystick = {
    {{kAxis, 0}, {kAxis, 1}, {kButton, 6}, {kAxis, 2}, {kNegatedAxis, 3}, {kButton, 7}},
    {1, 2, 0, 3, 4, 5, 8, 9, 15, 12, 13, 14, 10, 11}};

}  // namespace

void MapJoystick(const float* axes, int axisCount, const unsigned char* buttons, int buttonCount,
                 float (&stickX)[2], float (&stickY)[2], float (&stickZ)[2],
                 bool (&joyButtons)[32]) {
  auto axis = [&](int i) { return i >= 0 && i < axisCount ? axes[i] : 0.0f; };
  auto pressed = [&](int i) { return i >= 0 && i < buttonCount && buttons[i] != 0; };
  // Both counts must match exactly; a pad with 5 axes and 15 buttons gets kOtherJoystick.
  const Layout& layout = axisCount == 5 && buttonCount == 14 ? kFiveAxisPad : kOtherJoystick;

  float values[6];
  for (int i = 0; i < 6; ++i) {
    const StickSource& source = layout.sticks[i];
    switch (source.kind) {
      case kAxis: values[i] = axis(source.index); break;
      case kNegatedAxis: values[i] = -axis(source.index); break;
      case kButton: values[i] = pressed(source.index) ? 1.0f : 0.0f; break;
    }
  }
  stickX[0] = values[0];
  stickY[0] = values[1];
  stickZ[0] = values[2];
  stickX[1] = values[3];
  stickY[1] = values[4];
  stickZ[1] = values[5];

  for (bool& b : joyButtons) b = false;
  for (int i = 0; i < 14; ++i) joyButtons[i] = pressed(layout.buttons[i]);
}
