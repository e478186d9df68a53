/*
 * Implements the gates between platform events and the delegate, plus neutral defaults for
 * operations a derived game overrides. A gate first checks the started and suspended flags, then
 * calls the delegate through Guarded, then runs CollectGarbage. Nothing passes before GameStart,
 * and an uncaught ThrowableObject ends the process.
 */
#include "shell/game.h"

#include <cstdlib>
#include <ctime>

#include "runtime/runtime_error.h"

// Runs before the derived constructors, so currentGame is set while the object is still being
// built. A game constructed later replaces it.
KoGame::KoGame() { currentGame = this; }

void KoGame::FillDate(std::vector<int>& date) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The C library counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3.
  const int fields[7] = {local.tm_year + 1900,
                         local.tm_mon + 1,
                         local.tm_mday,
                         local.tm_hour,
                         local.tm_min,
                         local.tm_sec,
                         0};
  // The caller's vector sets how many fields are written; it is never resized, and entries past
  // the seventh keep their values.
  for (size_t i = 0; i < date.size() && i < 7; ++i) date[i] = fields[i];
}

bool KoGame::ReadJoystick(int, float (&)[2], float (&)[2], float (&)[2], bool (&)[32]) {
  return false;
}

void KoGame::OpenWindow(int, int, int) {}

unsigned char* KoGame::DecodeImageFile(const String&, int&, int&, int&) { return nullptr; }

bool KoGame::DecodeAudioFile(const String&, DecodedAudio&) { return false; }

void KoGame::ReportUncaught(ThrowableObject&) {
  PrintLine(std::string("Tamarind Runtime Error : Uncaught Tamarind Exception"));
  std::exit(-1);
}

namespace {

// Every delegate call runs guarded: a thrown object that nobody caught ends
// the process through ReportUncaught.
template <class Call>
void Guarded(KoGame& game, Call call) {
  // Without a delegate the event is dropped silently, though the calling gate has already changed
  // its flags.
  if (!game.delegate) return;
  try {
    call(*game.delegate);
  } catch (ThrowableObject& thrown) {
    // Does not return, so the gate's CollectGarbage is not reached after an uncaught throw.
    game.ReportUncaught(thrown);
  }
}

}  // namespace

void KoGame::GameStart() {
  if (started) return;
  // Set before the delegate runs, so a nested GameStart does nothing while other gates called from
  // inside the start-up already pass.
  started = true;
  Guarded(*this, [&](KoGameDelegate& d) { d.GameStart(); });
  CollectGarbage();
}

void KoGame::GameSuspend() {
  if (!started || suspended) return;
  // Changed before the call, so the delegate already sees the game as suspended and a repeated
  // suspend is ignored.
  suspended = true;
  Guarded(*this, [&](KoGameDelegate& d) { d.GameSuspend(); });
  CollectGarbage();
}

void KoGame::GameResume() {
  if (!started || !suspended) return;
  suspended = false;
  Guarded(*this, [&](KoGameDelegate& d) { d.GameResume(); });
  CollectGarbage();
}

void KoGame::GameUpdate() {
  // Suspension stops updates only; rendering and the input gates below test just the started flag.
  if (!started || suspended) return;
  Guarded(*this, [&](KoGameDelegate& d) { d.GameUpdate(); });
  CollectGarbage();
}

void KoGame::GameRender() {
  if (!started) return;
  Guarded(*this, [&](KoGameDelegate& d) { d.GameRender(); });
  CollectGarbage();
}

void KoGame::KeyInput(int kind, int data) {
  if (!started) return;
  Guarded(*this, [&](KoGameDelegate& d) { d.KeyInput(kind, data); });
  CollectGarbage();
}

void KoGame::MouseInput(int kind, int data, float x, float y, float z) {
  if (!started) return;
  Guarded(*this, [&](KoGameDelegate& d) { d.MouseInput(kind, data, x, y, z); });
  CollectGarbage();
}

void KoGame::TouchInput(int kind, int index, float x, float y) {
  if (!started) return;
  Guarded(*this, [&](KoGameDelegate& d) { d.TouchInput(kind, index, x, y); });
  CollectGarbage();
}

void KoGame::MotionInput(int kind, int data, float x, float y, float z) {
  if (!started) return;
  Guarded(*this, [&](KoGameDelegate& d) { d.MotionInput(kind, data, x, y, z); });
  CollectGarbage();
}

void KoGame::GraphicsLost() {
  if (!started) return;
  Guarded(*this, [&](KoGameDelegate& d) { d.GraphicsLost(); });
  CollectGarbage();
}

void KoGame::MidiInput(int kind, int data, int value) {
  if (!started) return;
  Guarded(*this, [&](KoGameDelegate& d) { d.MidiInput(kind, data, value); });
  CollectGarbage();
}
