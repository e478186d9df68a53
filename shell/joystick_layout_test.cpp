/*
 * Checks how MapJoystick spreads a device's raw axes and buttons over two sticks of three axes
 * each and 32 buttons. Every test goes through Map, which passes the exact array sizes and returns
 * the filled result. The inputs range from a five-axis, fourteen-button pad down to a device
 * without axes or buttons.
 */
#include "shell/joystick_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Mapped {
  float x[2], y[2], z[2];
  bool buttons[32];
};

Mapped Map(const std::vector<float>& axes, const std::vector<unsigned char>& buttons) {
  Mapped m;
  for (bool& b : m.buttons) b = true;  // must be cleared
  // A sentinel past each array shows any read beyond it.
  std::unique_ptr<float[]> a(new float[axes.size() + 1]);
  std::unique_ptr<unsigned char[]> b(new unsigned char[buttons.size() + 1]);
  std::copy(axes.begin(), axes.end(), a.get());
  std::copy(buttons.begin(), buttons.end(), b.get());
  // The counts passed below leave these entries out, so a read too far shows up as 99 on an axis
  // or as an unexpected press.
  a[axes.size()] = 99;
  b[buttons.size()] = 1;
  MapJoystick(a.get(), static_cast<int>(axes.size()), b.get(), static_cast<int>(buttons.size()),
              m.x, m.y, m.z, m.buttons);
  return m;
}

TEST(JoystickLayout, FiveAxisFourteenButtonPad) {
  std::vector<unsigned char> buttons(14, 0);
  buttons[13] = 1;  // lands on button 8
  buttons[8] = 1;   // lands on button 12
  Mapped m = Map({0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, buttons);
  EXPECT_FLOAT_EQ(m.x[0], 0.1f);
  EXPECT_FLOAT_EQ(m.y[0], -0.2f);
  // Axis 2 feeds both z values, with opposite signs on the two sticks.
  EXPECT_FLOAT_EQ(m.z[0], 0.3f);
  EXPECT_FLOAT_EQ(m.x[1], 0.5f);
  EXPECT_FLOAT_EQ(m.y[1], -0.4f);
  EXPECT_FLOAT_EQ(m.z[1], -0.3f);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(m.buttons[i], i == 8 || i == 12) << i;
}

TEST(JoystickLayout, OtherJoysticksTakeTriggersFromButtons) {
  std::vector<unsigned char> buttons(16, 0);
  buttons[6] = 1;   // first stick's z
  buttons[15] = 1;  // lands on button 8
  buttons[1] = 1;   // lands on button 0
  Mapped m = Map({0.1f, 0.2f, 0.3f, 0.4f}, buttons);
  EXPECT_FLOAT_EQ(m.x[0], 0.1f);
  // Unlike on the five-axis pad, the first y keeps its sign; only the second is negated.
  EXPECT_FLOAT_EQ(m.y[0], 0.2f);
  EXPECT_FLOAT_EQ(m.z[0], 1.0f);
  EXPECT_FLOAT_EQ(m.x[1], 0.3f);
  EXPECT_FLOAT_EQ(m.y[1], -0.4f);
  EXPECT_FLOAT_EQ(m.z[1], 0.0f);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(m.buttons[i], i == 0 || i == 8) << i;
}

TEST(JoystickLayout, EntriesBeyondTheDevicesArraysReadAsRest) {
  // With a single axis the sentinel sits at index 1, the first y's source, so y must read 0 and
  // not 99.
  Mapped m = Map({0.7f}, {1, 1, 1});
  EXPECT_FLOAT_EQ(m.x[0], 0.7f);
  EXPECT_FLOAT_EQ(m.y[0], 0.0f);
  EXPECT_FLOAT_EQ(m.z[0], 0.0f);
  EXPECT_FLOAT_EQ(m.x[1], 0.0f);
  EXPECT_FLOAT_EQ(m.y[1], 0.0f);
  EXPECT_FLOAT_EQ(m.z[1], 0.0f);
  // Platform buttons 0..2 land on 2, 0, 1; nothing else is pressed.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(m.buttons[i], i <= 2) << i;

  Mapped none = Map({}, {});
  for (int i = 0; i < 32; ++i) EXPECT_FALSE(none.buttons[i]);
}

}  // namespace
