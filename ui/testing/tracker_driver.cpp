/*
 * Turns test calls into the game's own input events, then reads back what the tracker made of them
 * from pixels and OpenAL sources. Events go in through currentGame, Update lets the tracker act on
 * them, and TextAt sees the outcome only once Render has refilled screen_. Start has to succeed
 * first, as the input, frame and channel methods use the game and its devices unchecked. Apart
 * from screen_ the state is global, so two drivers steer the same tracker.
 */
#include "ui/testing/tracker_driver.h"

#include <AL/al.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "audio/gxtk_audio.h"
#include "graphics/gxtk_graphics.h"
#include "player/live_playback.h"
#include "shell/game.h"
#include "shell/input_device.h"
#include "shell/startup.h"
#include "storage/songs_folder.h"
#include "storage/text_file.h"
#include "tests/support/temp_dir.h"
#include "ui/sound_engine.h"

namespace tracker_test {

namespace {

// Loaded on first use and kept for the process; while loaded() is false, each call tries again.
const ScreenFont& Font() {
  static ScreenFont font;
  if (!font.loaded()) font.Load(std::string(KVTR_DATA_DIR) + "/pithfont.png");
  return font;
}

// The character the platform's key callback adds for an editing key.
int SynthesisedChar(int code) {
  // Codes 33 to 40 and 45 move above the 16-bit range, so 37 gives 65573, which no text field
  // accepts as a letter. The 0 at the end tells PressKey to send no character.
  if (code == 8 || code == 9 || code == 13 || code == 27) return code;
  if ((code >= 33 && code <= 40) || code == 45) return 65536 + code;
  if (code == 46) return 127;
  return 0;
}

// The process's own home: never a real one.
const TempDir& StateHome() {
  static TempDir home;
  return home;
}

}  // namespace

bool TrackerDriver::Start() {
  // The environment has to be set before the game starts below. The last argument 0 keeps a driver
  // the caller chose, while 1 replaces HOME and XDG_STATE_HOME.
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("HOME", StateHome().path().c_str(), 1);
  setenv("XDG_STATE_HOME", StateHome().File("state").c_str(), 1);
  static const bool ownFolder = (UseOwnSongsFolder(), true);  // once: tests may move it
  (void)ownFolder;
  // Each update runs its tick and the main loop mixes it, so that a test
  // reads the channels as the update left them.
  UseNoAudioThread();
  return StartGameInProcess(InitTrackerGlobals, CreateTracker) != nullptr;
}

const std::string& TrackerDriver::SongsFolder() {
  static TempDir songs;
  return songs.path();
}

void TrackerDriver::UseOwnSongsFolder() { SetSongsFolderForTesting(FromLatin1(SongsFolder())); }

// Keys are released through the game's gates rather than by clearing the array, so the game sees
// ordinary key-ups.
void TrackerDriver::Reset() {
  for (int code = 1; code < 512; ++code) {
    if (!inputDevice->keyDownState[code]) continue;
    if (code >= KeyMouseLeft && code <= KeyMouseMiddle)
      currentGame->MouseInput(EvMouseUp, code - 1, 0, 0, 0);
    else
      currentGame->KeyInput(EvKeyUp, code);
  }
  // Comes after the releases, so that input they left pending is dropped too.
  inputDevice->ClearUpdateInput();
  inputDevice->ClearMidiNotes();
  currentGame->MouseInput(EvMouseMove, -1, 0, 0, 0);
  StopAllVoices();
  std::error_code ignored;
  // Has to precede Restart, or Create would find the last test's settings. The error_code form
  // keeps a failed removal from throwing.
  std::filesystem::remove_all(StateHome().File("state"), ignored);
  Restart();
}

void TrackerDriver::Restart() {
  // Start values come first because Create builds on them.
  InitTrackerGlobals();
  appInstance->Create();
}

std::string TrackerDriver::StateFile() { return StateFilePath(); }

void TrackerDriver::KeyDown(int code) { currentGame->KeyInput(EvKeyDown, code); }
void TrackerDriver::KeyUp(int code) { currentGame->KeyInput(EvKeyUp, code); }

void TrackerDriver::PressKey(int code) {
  KeyDown(code);
  if (int c = SynthesisedChar(code)) currentGame->KeyInput(EvKeyChar, c);
  KeyUp(code);
}

void TrackerDriver::PressKeyTyping(int position, char16_t typed) {
  int label = position;
  // With position 'Y' (89) and typed 'z', the label becomes 'Z' (90), as on a German keyboard.
  // Anything but a small letter keeps the position as its label.
  if (typed >= u'a' && typed <= u'z') label = typed - u'a' + 'A';
  KeyDown(label);
  currentGame->KeyInput(EvKeyPosition, position);
  if (typed != 0) currentGame->KeyInput(EvKeyChar, typed);
  KeyUp(label);
}

void TrackerDriver::MidiNoteOn(int note, int velocity) {
  currentGame->MidiInput(EvMidiNoteOn, note, velocity);
}

bool TrackerDriver::OpenMidi() { return static_cast<KoGlfwGame*>(currentGame)->OpenMidiInput(); }

void TrackerDriver::CloseMidi() { static_cast<KoGlfwGame*>(currentGame)->CloseMidiInput(); }

void TrackerDriver::PollMidi() { static_cast<KoGlfwGame*>(currentGame)->PollMidiInput(); }

void TrackerDriver::Type(const std::u16string& text) {
  for (char16_t c : text) currentGame->KeyInput(EvKeyChar, c);
}

void TrackerDriver::Type(const std::string& text) {
  // Each byte is one character code, so 0xE4 arrives as 228; a plain char could make it negative.
  // UTF-8 text would arrive as separate bytes.
  for (unsigned char c : text) currentGame->KeyInput(EvKeyChar, c);
}

void TrackerDriver::MoveMouse(float x, float y) {
  currentGame->MouseInput(EvMouseMove, -1, x, y, 0);
}

void TrackerDriver::MouseDown(float x, float y) {
  currentGame->MouseInput(EvMouseDown, 0, x, y, 0);
}

void TrackerDriver::MouseUp() {
  // Releases where the pointer last was, so a drag ends at the latest MoveMouse.
  currentGame->MouseInput(EvMouseUp, 0, inputDevice->PointerPosX(), inputDevice->PointerPosY(), 0);
}

void TrackerDriver::Wheel(float x, float y, float notches) {
  currentGame->MouseInput(EvMouseMove, -1, x, y, notches);
}

void TrackerDriver::Click(float x, float y) {
  MoveMouse(x, y);
  MouseDown(x, y);
  MouseUp();
}

void TrackerDriver::Update(int count) {
  for (int i = 0; i < count; ++i) currentGame->GameUpdate();
}

void TrackerDriver::Render() {
  currentGame->GameRender();
  const int w = 640, h = 475;
  std::vector<int> pixels(static_cast<size_t>(w) * h);
  graphicsDevice->ReadPixels(pixels, 0, 0, w, h, 0, w);
  screen_.width = w;
  screen_.height = h;
  screen_.argb.resize(pixels.size());
  // Only the colour matters; the window's alpha channel is not part of the picture.
  for (size_t i = 0; i < pixels.size(); ++i)
    screen_.argb[i] = static_cast<uint32_t>(pixels[i]) | 0xFF000000u;
}

PixelBlock TrackerDriver::WindowPixels() {
  PixelBlock block;
  glfwGetFramebufferSize(glfwGetCurrentContext(), &block.width, &block.height);
  std::vector<uint32_t> bottomUp(static_cast<size_t>(block.width) * block.height);
  glReadPixels(0, 0, block.width, block.height, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
  block.argb.resize(bottomUp.size());
  for (int row = 0; row < block.height; ++row) {
    // OpenGL's first row is the bottom one: at height 475, row 0 is copied from row 474.
    const uint32_t* from =
        bottomUp.data() + static_cast<size_t>(block.height - 1 - row) * block.width;
    for (int col = 0; col < block.width; ++col)
      block.argb[static_cast<size_t>(row) * block.width + col] = from[col] | 0xFF000000u;
  }
  return block;
}

std::string TrackerDriver::TextAt(int x, int y, int count) const {
  // The text cursors are drawn under the text, so they count as background too.
  static const uint32_t kBackgrounds[] = {kBackground,   kHeaderBar,  kPositionBox,
                                          kCursorRowBar, kTextCursor, kSelection};
  // The visible part of the cells, with every screen background made black.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + ScreenFont::kCellWidth * count, screen_.width);
  int y1 = std::min(y + ScreenFont::kCellHeight, screen_.height);
  PixelBlock block;
  // An area wholly off the screen gives size 0 instead of a negative one.
  block.width = std::max(x1 - x0, 0);
  block.height = std::max(y1 - y0, 0);
  block.argb.resize(static_cast<size_t>(block.width) * block.height);
  for (int r = 0; r < block.height; ++r) {
    for (int c = 0; c < block.width; ++c) {
      // Text drawn in one of the background colours turns black as well and can't be read.
      uint32_t p = screen_.At(x0 + c, y0 + r);
      for (uint32_t b : kBackgrounds)
        if (p == b) p = kBlack;
      block.argb[static_cast<size_t>(r) * block.width + c] = p;
    }
  }
  // The offset is negative when the left or top is cut off: x = -5 gives x0 = 0 and offset -5, so
  // the cells stay aligned.
  return ReadScreenText(block, Font(), x - x0, y - y0, count, kBlack);
}

float TrackerDriver::ChannelGain(int channel) {
  // A failed query leaves -1, which no real gain can be.
  float value = -1;
  alGetSourcef(audioDevice->SourceOf(channel), AL_GAIN, &value);
  return value;
}

float TrackerDriver::ChannelPitch(int channel) {
  float value = -1;
  alGetSourcef(audioDevice->SourceOf(channel), AL_PITCH, &value);
  return value;
}

bool TrackerDriver::ChannelPlaying(int channel) {
  // A failed query leaves 0, which reads as not playing; so does a paused source.
  int state = 0;
  alGetSourcei(audioDevice->SourceOf(channel), AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

}  // namespace tracker_test
