/*
 * Feeds fake key, button and pointer events to the X server through XTest. The constructor stores
 * the connection only once both the display and the extension are there, and the other methods do
 * nothing without it. Xlib buffers the requests, so a caller queues a batch and then calls Flush,
 * or Sync to wait for the server as well.
 */
#include "tests/e2e/xtest_input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

XTestInput::XTestInput() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    error_ = "cannot open the display";
    return;
  }
  int event, error, major, minor;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    error_ = "the display has no XTest extension";
    XCloseDisplay(display);
    return;
  }
  display_ = display;
}

XTestInput::~XTestInput() {
  if (display_) XCloseDisplay(display_);
}

std::vector<unsigned> XTestInput::KeyCodes(const std::vector<unsigned long>& excluded) const {
  std::vector<unsigned> codes;
  if (!display_) return codes;
  int first = 0, last = 0;
  XDisplayKeycodes(display_, &first, &last);
  for (int code = first; code <= last; ++code) {
    // Group 0, level 0 is the symbol without Shift, the one compared with `excluded`.
    KeySym sym = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(code), 0, 0);
    if (sym == NoSymbol) continue;
    if (std::find(excluded.begin(), excluded.end(), sym) != excluded.end()) continue;
    codes.push_back(static_cast<unsigned>(code));
  }
  return codes;
}

unsigned XTestInput::KeyCodeOf(unsigned long keysym) const {
  return display_ ? XKeysymToKeycode(display_, keysym) : 0;
}

void XTestInput::Key(unsigned keycode, bool down) {
  // XTest returns nonzero for an event it has queued, which is what sent_ adds up.
  if (display_) sent_ += XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
}

void XTestInput::Button(unsigned button, bool down) {
  if (display_) sent_ += XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
}

void XTestInput::MoveTo(int x, int y) {
  // Screen -1 stands for the screen the pointer is on.
  if (display_) sent_ += XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
}

void XTestInput::UnlockModifiers() {
  // The mask 0xFF selects all eight modifiers and the value 0 unlocks them.
  if (display_) XkbLockModifiers(display_, XkbUseCoreKbd, 0xFF, 0);
}

void XTestInput::Flush() {
  if (display_) XFlush(display_);
}

void XTestInput::Sync() {
  if (display_) XSync(display_, False);
}
