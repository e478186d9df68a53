// How a joystick's axes and buttons land in a c_JoyState: a 5-axis,
// 14-button pad uses one layout, every other joystick the other. Entries
// that name an axis or button the joystick does not have read 0.0 and
// "not pressed"; nothing past the given arrays is read.
#pragma once

// axes/buttons: the platform's arrays and their lengths (buttons are
// pressed when non-zero). Fills the six stick values and buttons 0..13;
// buttons 14..31 are cleared.
void MapJoystick(const float* axes, int axisCount, const unsigned char* buttons, int buttonCount,
                 float (&stickX)[2], float (&stickY)[2], float (&stickZ)[2],
                 bool (&joyButtons)[32]);
