// The platform game object: owns the window, the OpenGL context, the timer
// and the event callbacks, and runs the main loop. Every game event and every
// update or render goes through one of its gates to the delegate.
#pragma once

#include "shell/app.h"

class KoGame {
 public:
  KoGame();
  virtual ~KoGame() = default;

  virtual void SetDelegate(KoGameDelegate* d) { delegate = d; }
  virtual KoGameDelegate* GetDelegate() { return delegate; }
  virtual void ChangeUpdateRate(int rate) { ratePerSecond = rate; }
  virtual int CurrentUpdateRate() { return ratePerSecond; }
  virtual int WindowWidth() { return 0; }
  virtual int WindowHeight() { return 0; }
  // (the rest of the operations are the implementation's)

  KoGameDelegate* delegate = nullptr;
  bool keyboardEnabled = false;
  int ratePerSecond = 0;
  bool started = false;
  bool suspended = false;
};

extern KoGame* currentGame;
