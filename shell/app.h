// The application object and the delegate that connects it to the platform
// game. The application's three hooks run on the main thread: Create once,
// then Render and Update from the main loop. Two more say how the process
// ends: QuitRequested when the window is closed, Stopping when a stop signal
// (SIGTERM, SIGHUP, SIGINT) ends it.
#pragma once

#include "runtime/object.h"

class gxtkGraphics;
class gxtkAudio;
class c_InputDevice;

class c_App : public Object {
 public:
  // Registers the one application; a second one is a runtime error.
  c_App();
  virtual int Create() { return 0; }
  virtual int Update() { return 0; }
  virtual int Render() { return 0; }
  // The window is being closed: true ends the process at once (status 0);
  // false keeps it running, and the application deals with the request
  // itself in its next Update.
  virtual bool QuitRequested() { return true; }
  // The process ends with status 0 right after this, because a stop signal
  // arrived: the last chance to keep what must not be lost. Called from the
  // main loop between updates, never from the signal handler.
  virtual void Stopping() {}
};

class KoGameDelegate : public Object {
 public:
  virtual void GameStart() = 0;
  virtual void GameSuspend() = 0;
  virtual void GameResume() = 0;
  virtual void GameUpdate() = 0;
  virtual void GameRender() = 0;
  virtual void KeyInput(int kind, int data) = 0;
  virtual void MouseInput(int kind, int data, float x, float y, float z) = 0;
  virtual void TouchInput(int kind, int index, float x, float y) = 0;
  virtual void MotionInput(int kind, int data, float x, float y, float z) = 0;
  virtual void GraphicsLost() = 0;
  virtual void MidiInput(int kind, int data, int value) = 0;
  // After the main loop: closes what GameStart opened.
  virtual void GameEnd() {}
};

class c_GameDelegate : public KoGameDelegate {
 public:
  void GameStart() override;
  void GameSuspend() override;
  void GameResume() override;
  void GameUpdate() override;
  void GameRender() override;
  void KeyInput(int kind, int data) override;
  void MouseInput(int kind, int data, float x, float y, float z) override;
  void TouchInput(int kind, int index, float x, float y) override;
  void MotionInput(int kind, int data, float x, float y, float z) override;
  void GraphicsLost() override;
  void MidiInput(int kind, int data, int value) override;
  void GameEnd() override;

  gxtkGraphics* graphics = nullptr;
  gxtkAudio* audio = nullptr;
  c_InputDevice* input = nullptr;
};

extern c_App* appInstance;
extern c_GameDelegate* gameDelegate;
