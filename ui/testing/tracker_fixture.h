// Test fixture for the in-process application tests: the tracker started
// once per process and reset to a fresh song and editor before every test.
#pragma once

#include <gtest/gtest.h>

#include "ui/testing/tracker_driver.h"

namespace tracker_test {

class TrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TrackerDriver::Start()) << "no display or no OpenGL: is DISPLAY set?";
    app.Reset();
  }

  // n clicks at (x, y), each followed by one update.
  void ClickUpdates(float x, float y, int n) {
    for (int i = 0; i < n; ++i) {
      app.Click(x, y);
      app.Update();
    }
  }

  // Text fields and note fields take one character per update.
  void TypeEach(const std::string& text) {
    for (char c : text) {
      app.Type(std::string(1, c));
      app.Update();
    }
  }

  TrackerDriver app;
};

}  // namespace tracker_test
