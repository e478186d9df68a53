/*
 * Reduces the platform's modes to distinct sizes and picks the desktop size, leaving both results
 * in globals.
 */
#include "shell/display_mode.h"

#include <unordered_set>

std::vector<c_DisplayMode*> displayModeList;
c_DisplayMode* desktopDisplayMode = nullptr;

void EnumerateDisplayModes(const std::vector<KoDisplayMode*>& modes, KoDisplayMode* desktop,
                           int screenWidth, int screenHeight) {
  std::unordered_set<long long> seen;
  // A repeated call replaces the list instead of adding to it.
  displayModeList.clear();
  for (KoDisplayMode* mode : modes) {
    // Width and height packed into one number: 800 x 600 gives 52429400.
    long long key = static_cast<long long>(mode->width) * 65536 + mode->height;
    if (seen.insert(key).second) {
      displayModeList.push_back(new c_DisplayMode(mode->width, mode->height));
    }
  }
  desktopDisplayMode = desktop ? new c_DisplayMode(desktop->width, desktop->height)
                               : new c_DisplayMode(screenWidth, screenHeight);
}
