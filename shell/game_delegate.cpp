#include <cstdlib>

#include "audio/gxtk_audio.h"
#include "graphics/font.h"
#include "graphics/graphics_context.h"
#include "graphics/gxtk_graphics.h"
#include "runtime/runtime_error.h"
#include "shell/app.h"
#include "shell/display_mode.h"
#include "shell/game.h"
#include "shell/input_device.h"

namespace {

void ReadScreenSize() {
  screenWidth = currentGame->WindowWidth();
  screenHeight = currentGame->WindowHeight();
}

}  // namespace

void c_GameDelegate::GameStart() {
  // Quitting ends the process from inside an update (std::exit), so the
  // devices are closed on the way out as well as after the main loop.
  static const bool closesAtExit = std::atexit([] {
                                     if (gameDelegate) gameDelegate->GameEnd();
                                   }) == 0;
  (void)closesAtExit;
  graphics = new gxtkGraphics();
  graphicsDevice = graphics;
  graphics->SetWindowZoom(currentGame->WindowZoom());
  SetFont(nullptr);
  audio = new gxtkAudio();
  audioDevice = audio;
  input = new c_InputDevice();
  inputDevice = input;
  ReadScreenSize();
  EnumerateDisplayModes(currentGame->ListDisplayModes(), currentGame->CurrentDesktopMode(),
                        screenWidth, screenHeight);
  appInstance->Create();
}

void c_GameDelegate::GameSuspend() { audio->PauseAll(); }

void c_GameDelegate::GameResume() { audio->UnpauseAll(); }

void c_GameDelegate::GameUpdate() {
  ReadScreenSize();
  input->PollJoysticks();
  appInstance->Update();
  input->ClearUpdateInput();
  // This update's sound goes to the sound card as one tick of frames.
  audio->RenderTick();
}

void c_GameDelegate::GameEnd() {
  // Closes the output device, the voices' device and their contexts.
  if (audioDevice == audio) audioDevice = nullptr;
  delete audio;
  audio = nullptr;
}

void c_GameDelegate::GameRender() {
  ReadScreenSize();
  int mode = graphics->DeviceFrameBegin();
  if (mode == 0) {
    appInstance->Render();
  } else {
    BeginFrame();
    if (mode != 2) appInstance->Render();
    EndFrame();
  }
  graphics->DeviceFrameEnd();
}

void c_GameDelegate::KeyInput(int kind, int code) {
  switch (kind) {
    case EvKeyDown:
      input->RecordKeyDown(code);
      if ((code == KeyCodeBack || code == KeyCodeClose) && appInstance->QuitRequested())
        QuitApplication();
      break;
    case EvKeyUp: input->RecordKeyUp(code); break;
    case EvKeyChar: input->RecordChar(code); break;
    case EvKeyPosition: input->RecordKeyPosition(code); break;
    default: break;
  }
}

void c_GameDelegate::MouseInput(int kind, int button, float x, float y, float z) {
  switch (kind) {
    case EvMouseDown: input->RecordKeyDown(button + 1); [[fallthrough]];
    case EvMouseMove:
      input->SetPointer(x, y);
      input->SetWheel(z);
      input->SetTouch(0, x, y);
      break;
    case EvMouseUp: input->RecordKeyUp(button + 1); break;
    default: break;
  }
}

void c_GameDelegate::TouchInput(int kind, int index, float x, float y) {
  if (index < 0 || index > 31) return;  // touches 0..31 only
  switch (kind) {
    case EvTouchDown: input->RecordKeyDown(KeyTouch0 + index); [[fallthrough]];
    case EvTouchMove:
      input->SetTouch(index, x, y);
      if (index == 0) input->SetPointer(x, y);
      break;
    case EvTouchUp: input->RecordKeyUp(KeyTouch0 + index); break;
    default: break;
  }
}

void c_GameDelegate::MotionInput(int kind, int, float x, float y, float z) {
  if (kind == EvAcceleration) input->SetAcceleration(x, y, z);
}

void c_GameDelegate::GraphicsLost() { graphics->ReleaseGraphics(); }

// Velocity is not used: a MIDI note enters like the piano key of its pitch.
void c_GameDelegate::MidiInput(int kind, int note, int) {
  if (kind == EvMidiNoteOn) input->RecordMidiNote(note);
}
