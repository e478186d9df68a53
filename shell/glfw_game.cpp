#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "graphics/gxtk_graphics.h"
#include "runtime/runtime_error.h"
#include "runtime/stop_request.h"
#include "shell/game.h"
#include "shell/input_device.h"
#include "shell/joystick_layout.h"
#include "shell/lost_window.h"
#include "shell/main_loop.h"
#include "shell/midi_input.h"

extern char** environ;

namespace {

class GlfwLoopClock : public LoopClock {
 public:
  double Now() override { return glfwGetTime(); }
  void SleepMillis(int millis) override {
    timespec wait{millis / 1000, (millis % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0) {
    }
  }
};

GlfwLoopClock glfwLoopClock;

// Events for the windows that the program has yet to take: in Xlib's queue
// or waiting on the connection. Neither look is a round trip to the server.
bool WindowEventsWaiting() {
  Display* display = glfwGetX11Display();
  if (display == nullptr) return true;
  if (XEventsQueued(display, QueuedAlready) > 0) return true;
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  return poll(&connection, 1, 0) != 0;  // readable, or an error for the poll to meet
}

constexpr int kJoystickIds = 16;

// The program ends through exit() (quitting, stop signals), where no
// destructor of the game runs. The MIDI input is closed then all the same:
// a JACK client that just vanishes is left for the server to find dead, and
// a synchronous server holds up every cycle, everyone's audio included, until
// it does.
KoGlfwGame* gameWithMidiInput = nullptr;

void CloseMidiInputAtExit() {
  if (gameWithMidiInput) gameWithMidiInput->CloseMidiInput();
}

}  // namespace

KoGlfwGame::KoGlfwGame() : loopClock_(&glfwLoopClock) {
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
    if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
      desktopVideoMode = {mode->width,     mode->height,   mode->redBits,
                          mode->greenBits, mode->blueBits, mode->refreshRate};
    }
  }
}

KoTamarindGame::KoTamarindGame() = default;

void KoGlfwGame::ChangeUpdateRate(int rate) {
  KoGame::ChangeUpdateRate(rate);
  if (rate != 0) updatePeriod = 1.0 / rate;
  nextUpdate = 0;
}

int KoGlfwGame::ElapsedMillis() { return static_cast<int>(glfwGetTime() * 1000); }

void KoGlfwGame::SetLoopClock(LoopClock* clock) { loopClock_ = clock ? clock : &glfwLoopClock; }

void KoGlfwGame::RunLoop() {
  // Before the window and the audio device: while the MIDI systems are tried,
  // standard error is silenced, and no other thread should be writing to it.
  OpenMidiInput();
  OpenWindow(640, 475, WindowDecorated);
  GameStart();
  // Frames are drawn into a kept screen, only where they changed; one that
  // changed nothing is not swapped. The window callbacks make the next frame
  // start from nothing kept when the window's contents are lost.
  if (graphicsDevice) graphicsDevice->SetKeepScreen(true);
  EndIfStopRequested();
  WatchForLostWindow(window);
  while (!glfwWindowShouldClose(window)) {
    RunLoopPass();
    EndIfStopRequested();
    EndIfWindowLost(window, loopClock_->Now());
  }
}

void KoGlfwGame::EndIfStopRequested() {
  if (!StopRequested()) return;
  if (appInstance) appInstance->Stopping();
  QuitApplication();
}

void KoGlfwGame::RunLoopPass() {
  struct Steps : LoopPassSteps {
    KoGlfwGame& game;
    explicit Steps(KoGlfwGame& g) : game(g) {}
    double Now() override { return game.loopClock_->Now(); }
    void SleepMillis(int millis) override { game.loopClock_->SleepMillis(millis); }
    void RenderAndSwap() override {
      game.frameShownThisPass_ = false;
      game.GameRender();
      // The window already shows an unchanged frame.
      if (graphicsDevice && graphicsDevice->FrameUnchanged()) return;
      game.frameShownThisPass_ = true;
      // The device put the changed parts of this one there itself.
      if (graphicsDevice && graphicsDevice->FramePresented()) {
        ++game.shownFrameCount;
        return;
      }
      if (game.window) {
        glfwSwapBuffers(game.window);
        ++game.shownFrameCount;
      }
    }
    void PollEvents() override {
      // A shown frame polls anyway: no need to look at the connection.
      const bool shown = game.frameShownThisPass_;
      if (game.window && game.pollGate_.ShouldPoll(!shown && WindowEventsWaiting(), shown))
        glfwPollEvents();
      game.PollMidiInput();
    }
    void Update() override {
      game.GameUpdate();
      game.EndIfStopRequested();
    }
    int UpdateRate() override { return game.ratePerSecond; }
  } steps(*this);
  ::RunLoopPass(steps, LoopSchedule{nextUpdate, updatePeriod, nextIdleFrame});
}

bool KoGlfwGame::OpenMidiInput() {
  if (midiInput) return true;
  auto* input = new KoMidiInput();
  if (!input->Open()) {
    delete input;
    std::fprintf(stderr, "No MIDI input: neither the ALSA sequencer nor a JACK server is there\n");
    return false;
  }
  midiInput = input;
  nextMidiScan = 0;
  if (!gameWithMidiInput) std::atexit(CloseMidiInputAtExit);
  gameWithMidiInput = this;
  return true;
}

void KoGlfwGame::CloseMidiInput() {
  delete midiInput;
  midiInput = nullptr;
}

void KoGlfwGame::PollMidiInput() {
  if (!midiInput) return;
  double now = loopClock_->Now();
  if (now >= nextMidiScan) {
    midiInput->ConnectHardware();
    nextMidiScan = now + 1.0;
  }
  std::vector<MidiNote> notes;
  midiInput->TakeNotes(notes);
  for (const MidiNote& n : notes) MidiInput(EvMidiNoteOn, n.note, n.velocity);
}

void KoGlfwGame::OpenLink(const String& url) {
  // Children of earlier calls are reaped here, so none stays a zombie for long.
  static std::vector<pid_t> opened;
  for (size_t i = 0; i < opened.size();) {
    if (waitpid(opened[i], nullptr, WNOHANG) != 0) {
      opened.erase(opened.begin() + i);
    } else {
      ++i;
    }
  }
  std::string target = Narrow(url);
  char program[] = "xdg-open";
  char* argv[] = {program, target.data(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) == 0) opened.push_back(pid);
}

void KoGlfwGame::SetCursorVisible(bool visible) {
  if (window) {
    glfwSetInputMode(window, GLFW_CURSOR, visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
  }
}

int KoGlfwGame::ScanJoysticks(bool rescan) {
  if (!rescan && joysticksScanned) return joystickCount;
  joysticksScanned = true;
  joystickCount = 0;
  for (int id = 0; id < kJoystickIds && joystickCount < kJoystickPorts; ++id) {
    if (glfwJoystickPresent(id)) joystickIds[joystickCount++] = id;
  }
  return joystickCount;
}

bool KoGlfwGame::ReadJoystick(int port, float (&stickX)[2], float (&stickY)[2], float (&stickZ)[2],
                              bool (&joyButtons)[32]) {
  ScanJoysticks(false);
  if (port < 0 || port >= joystickCount) return false;
  int axisCount = 0, buttonCount = 0;
  const float* axes = glfwGetJoystickAxes(joystickIds[port], &axisCount);
  const unsigned char* buttons = glfwGetJoystickButtons(joystickIds[port], &buttonCount);
  if (!axes || !buttons) return false;
  MapJoystick(axes, axisCount, buttons, buttonCount, stickX, stickY, stickZ, joyButtons);
  return true;
}
