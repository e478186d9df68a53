// Input sent straight to the X server through the XTest extension, for the
// scenarios that send thousands of events: one xdotool process per event
// would take minutes. Keys go to the window that has the focus; pointer
// positions are root coordinates. Nothing is sent until Flush().
#pragma once

#include <string>
#include <vector>

typedef struct _XDisplay Display;

class XTestInput {
 public:
  XTestInput();  // opens $DISPLAY
  ~XTestInput();
  XTestInput(const XTestInput&) = delete;
  XTestInput& operator=(const XTestInput&) = delete;

  // False without a display or without the XTest extension (why in error()).
  bool ok() const { return display_ != nullptr; }
  const std::string& error() const { return error_; }

  // Every key code of the keyboard that carries a key symbol, leaving out
  // the keys whose first symbol is one of `excluded` (X keysym values).
  std::vector<unsigned> KeyCodes(const std::vector<unsigned long>& excluded) const;
  // The key code of a key symbol, 0 when no key carries it.
  unsigned KeyCodeOf(unsigned long keysym) const;

  void Key(unsigned keycode, bool down);
  void Button(unsigned button, bool down);  // 1..3; 4 and 5 are the wheel
  void MoveTo(int x, int y);
  // Releases every locked modifier (Caps Lock, Num Lock).
  void UnlockModifiers();
  void Flush();
  // Flush() and wait until the server has handled every event sent, so
  // that the time after it is when they reached the focused program.
  void Sync();
  // X input events sent so far.
  long sent() const { return sent_; }

 private:
  Display* display_ = nullptr;
  std::string error_;
  long sent_ = 0;
};
