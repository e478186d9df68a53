// Display modes: what the platform reports (KoDisplayMode) and what the
// application sees (c_DisplayMode), filled once by the delegate's GameStart.
#pragma once

#include <vector>

#include "runtime/object.h"

class KoDisplayMode : public Object {
 public:
  KoDisplayMode(int w, int h) : width(w), height(h) {}
  int width, height;
  int format = 0, depth = 0, refreshRate = 0;  // always 0 on this platform
};

class c_DisplayMode : public Object {
 public:
  c_DisplayMode(int w, int h) : width(w), height(h) {}
  int width, height;
};

extern std::vector<c_DisplayMode*> displayModeList;
extern c_DisplayMode* desktopDisplayMode;

// The first mode of every distinct size, in the platform's order, and the
// desktop mode (or the screen size when the platform reports none).
void EnumerateDisplayModes(const std::vector<KoDisplayMode*>& modes, KoDisplayMode* desktop,
                           int screenWidth, int screenHeight);
