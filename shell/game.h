// The platform game object: owns the window, the OpenGL context, the timer
// and the event callbacks, and runs the main loop. Every game event and every
// update or render goes through one of its gates to the delegate.
//
// Classes: KoGame (the gates and the platform-neutral operations) ->
// KoGlfwGame (GLFW window, loop, joysticks, file access) -> KoTamarindGame
// (the one that is built; its constructor makes it currentGame).
//
// Who calls what, all on the main thread:
// - The process entry (shell/startup.h) builds the game and calls RunLoop,
//   which opens the window, calls GameStart and then runs passes until the
//   window's should-close flag is set, or until a stop signal ends it.
// - GLFW callbacks run only inside event polling and call the input gates.
// - The application reaches the game through currentGame (for example
//   currentGame->ChangeUpdateRate(51) in its Create hook).
//
// Driving the game step by step (in-process tests): every gate is public.
//     glfwInit();
//     new KoTamarindGame();             // becomes currentGame
//     ...globals, then the application object (its c_App constructor sets the delegate)
//     currentGame->OpenWindow(640, 475, WindowDecorated);
//     currentGame->GameStart();         // devices, then the application's Create
//     currentGame->KeyInput(EvKeyDown, KeyF1);
//     currentGame->KeyInput(EvKeyChar, 'q');
//     currentGame->MouseInput(EvMouseDown, 0, 100, 50, 0);
//     currentGame->GameUpdate();
//     currentGame->GameRender();
// StartGameInProcess (shell/startup.h) does all of the above up to GameStart
// once per process. RunLoopPass runs one pass of the loop; a LoopClock given
// to SetLoopClock replaces the timer and the sleep, so the loop's timing can
// be driven with fake time (no window is needed for that).
#pragma once

#include <cstdio>
#include <vector>

#include "runtime/text.h"
#include "shell/app.h"
#include "shell/display_mode.h"
#include "shell/main_loop.h"
#include "shell/window_zoom.h"

struct GLFWwindow;
struct DecodedAudio;
class KoMidiInput;

// Mode flags of OpenWindow.
constexpr int WindowFullscreen = 1;
constexpr int WindowResizable = 2;
constexpr int WindowDecorated = 4;
constexpr int WindowFloating = 8;
constexpr int WindowDepthBuffer = 16;
constexpr int WindowSingleBuffer = 32;
constexpr int WindowSecondMonitor = 64;
constexpr int WindowStencilBuffer = 128;

extern const char* const windowTitle;

class KoGame {
 public:
  KoGame();
  virtual ~KoGame() = default;

  virtual void SetDelegate(KoGameDelegate* d) { delegate = d; }
  virtual KoGameDelegate* GetDelegate() { return delegate; }
  virtual void EnableKeyboard(bool enabled) { keyboardEnabled = enabled; }
  virtual bool IsKeyboardEnabled() { return keyboardEnabled; }
  virtual void ChangeUpdateRate(int rate) { ratePerSecond = rate; }
  virtual int CurrentUpdateRate() { return ratePerSecond; }
  virtual bool IsStarted() { return started; }
  virtual bool IsSuspended() { return suspended; }
  virtual int ElapsedMillis() { return 0; }
  // Local time into the first entries (at most seven): year, month 1..12,
  // day, hour, minute, second, 0.
  virtual void FillDate(std::vector<int>& date);
  virtual int SaveStateText(const String& text);
  virtual String LoadStateText();
  virtual String LoadTextFile(const String& path);
  virtual int ScanJoysticks(bool rescan) {
    (void)rescan;
    return 0;
  }
  virtual bool ReadJoystick(int port, float (&stickX)[2], float (&stickY)[2], float (&stickZ)[2],
                            bool (&joyButtons)[32]);
  virtual void OpenLink(const String& url) { (void)url; }
  virtual void SetCursorVisible(bool visible) { (void)visible; }
  virtual int WindowWidth() { return 0; }
  virtual int WindowHeight() { return 0; }
  virtual void OpenWindow(int width, int height, int flags);
  virtual std::vector<KoDisplayMode*> ListDisplayModes() { return {}; }
  virtual KoDisplayMode* CurrentDesktopMode() { return nullptr; }
  virtual void ChangeSwapInterval(int interval) { (void)interval; }
  // Window pixels per pixel of the application's screen, kMinWindowZoom..
  // kMaxWindowZoom (shell/window_zoom.h). WindowWidth and WindowHeight stay
  // the screen's size at every zoom.
  virtual int WindowZoom() { return kMinWindowZoom; }
  // Makes the window its screen size times zoom (held to the range),
  // keeping its centre where the monitor's work area allows, and has the
  // render device draw every screen pixel as a zoom x zoom block.
  virtual void ChangeWindowZoom(int zoom) { (void)zoom; }
  // The zoom a first start picks for the monitor the window is on.
  virtual int FittingWindowZoom() { return kMinWindowZoom; }
  virtual String ResolvePath(const String& path) { return path; }
  virtual FILE* OpenNativeFile(const String& path, const char* mode);
  // A malloc'ed block with the whole file, or null; length gets its size.
  virtual unsigned char* LoadFileData(const String& path, int& length);
  // Decoded pixels (freed with free()), or null.
  virtual unsigned char* DecodeImageFile(const String& path, int& width, int& height, int& depth);
  virtual bool DecodeAudioFile(const String& path, DecodedAudio& out);
  // "Tamarind Runtime Error : Uncaught Tamarind Exception", then status -1.
  [[noreturn]] virtual void ReportUncaught(ThrowableObject& thrown);
  // Objects are never freed early here: one step of collection is nothing.
  virtual void CollectGarbage() {}

  // The gates: each checks the game's state, calls the delegate operation of
  // the same name (a thrown object goes to ReportUncaught) and collects.
  virtual void GameStart();
  virtual void GameSuspend();
  virtual void GameResume();
  virtual void GameUpdate();
  virtual void GameRender();
  virtual void KeyInput(int kind, int data);
  virtual void MouseInput(int kind, int data, float x, float y, float z);
  virtual void TouchInput(int kind, int index, float x, float y);
  virtual void MotionInput(int kind, int data, float x, float y, float z);
  virtual void GraphicsLost();
  // MIDI events (kind EvMidiNoteOn), from the MIDI input after each event poll.
  virtual void MidiInput(int kind, int data, int value);

  KoGameDelegate* delegate = nullptr;
  bool keyboardEnabled = false;
  int ratePerSecond = 0;
  bool started = false;
  bool suspended = false;
};

// The clock and the sleep of the main loop. The default reads the GLFW timer
// and really sleeps; tests give one that moves fake time.
class LoopClock {
 public:
  virtual ~LoopClock() = default;
  // Seconds of one monotonic clock.
  virtual double Now() = 0;
  virtual void SleepMillis(int millis) = 0;
};

struct DesktopVideoMode {
  int width = 0, height = 0;
  int redBits = 0, greenBits = 0, blueBits = 0;
  int refreshRate = 0;
};

class KoGlfwGame : public KoGame {
 public:
  KoGlfwGame();

  void ChangeUpdateRate(int rate) override;
  int ElapsedMillis() override;
  int ScanJoysticks(bool rescan) override;
  bool ReadJoystick(int port, float (&stickX)[2], float (&stickY)[2], float (&stickZ)[2],
                    bool (&joyButtons)[32]) override;
  // Hands the URL (narrowed to 8 bits) to xdg-open, started without a shell.
  void OpenLink(const String& url) override;
  void SetCursorVisible(bool visible) override;
  int WindowWidth() override { return windowWidth; }
  int WindowHeight() override { return windowHeight; }
  void OpenWindow(int width, int height, int flags) override;
  std::vector<KoDisplayMode*> ListDisplayModes() override;
  KoDisplayMode* CurrentDesktopMode() override;
  void ChangeSwapInterval(int interval) override;
  int WindowZoom() override { return windowZoom; }
  void ChangeWindowZoom(int zoom) override;
  int FittingWindowZoom() override;
  String ResolvePath(const String& path) override;
  unsigned char* DecodeImageFile(const String& path, int& width, int& height, int& depth) override;
  bool DecodeAudioFile(const String& path, DecodedAudio& out) override;

  // Opens the 640 x 475 window, starts the game, switches the render device
  // to skipping unchanged frames, then runs passes until the window's
  // should-close flag is set.
  void RunLoop();
  // One pass: render and swap, sleep until the next update is due, poll
  // events, then one to four updates. Without a window only the swap and the
  // poll are left out; the swap is also left out when the render device
  // reports the frame unchanged or already put on the window, and the poll
  // when the window system has nothing for the program (EventPollGate).
  void RunLoopPass();
  // Replaces the loop's clock and sleep (null restores the GLFW timer). Not owned.
  void SetLoopClock(LoopClock* clock);
  // When a stop signal has arrived (runtime/stop_request.h): the
  // application's Stopping hook, then the end of the process with status 0.
  // The loop calls it after every update and every pass, so a slow loop or a
  // dialog (which closes itself on the signal) delays it by one update at most.
  void EndIfStopRequested();

  // MIDI input (shell/midi_input.h). RunLoop opens it before the window;
  // without any MIDI system one line goes to standard error and the game
  // runs without. PollMidiInput, run after every event poll, passes the
  // note-ons received since to the MidiInput gate and, about once a second,
  // connects hardware sources plugged in since. An open input is closed when
  // the process exits, however it ends.
  bool OpenMidiInput();
  void CloseMidiInput();
  void PollMidiInput();

  DesktopVideoMode desktopVideoMode;
  GLFWwindow* window = nullptr;
  // The screen's size: the window's size divided by the zoom.
  int windowWidth = 0, windowHeight = 0;
  // The size OpenWindow was asked for, which zooming multiplies.
  int baseWidth = 0, baseHeight = 0;
  int windowZoom = kMinWindowZoom;
  ZoomCentre zoomCentre;
  int swapInterval = 1;
  double updatePeriod = 0;
  double nextUpdate = 0;
  int joystickIds[4] = {};
  int joystickCount = 0;
  bool joysticksScanned = false;
  // Paces passes at rate 0, where no update schedule exists to sleep for.
  double nextIdleFrame = 0;
  // Frames RunLoopPass put on the window: swapped, or copied there in parts
  // by the render device. A frame that repeats the one on screen is neither.
  // Tests and tools read it.
  long shownFrameCount = 0;
  KoMidiInput* midiInput = nullptr;
  double nextMidiScan = 0;

 private:
  void InstallCallbacks();
  LoopClock* loopClock_;
  EventPollGate pollGate_;
  bool frameShownThisPass_ = false;
};

class KoTamarindGame : public KoGlfwGame {
 public:
  KoTamarindGame();
};

// The one platform game; set by the KoGame constructor.
extern KoGame* currentGame;
