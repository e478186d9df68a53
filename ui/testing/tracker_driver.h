// Drives the tracker in-process for tests and the benchmark: the real shell
// start-up (window, GL context, OpenAL, input device, Create) once per
// process, then key downs, typed characters and clicks through the game's
// gates, single Update and Render steps, and the screen read back from the
// framebuffer as text and colours.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "tests/support/screen_text.h"

namespace tracker_test {

constexpr uint32_t Rgb(int r, int g, int b) {
  return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

// Colours of the screen's backgrounds, in one place for the text reader.
constexpr uint32_t kBackground = Rgb(86, 60, 106);
constexpr uint32_t kHeaderBar = Rgb(38, 38, 38);
constexpr uint32_t kBlack = Rgb(0, 0, 0);
constexpr uint32_t kPositionBox = Rgb(71, 53, 85);
constexpr uint32_t kCursorRowBar = Rgb(82, 72, 74);
constexpr uint32_t kTextCursor = Rgb(143, 31, 87);
constexpr uint32_t kSelection = Rgb(34, 78, 96);

class TrackerDriver {
 public:
  // Starts the application once per process (false without a display).
  // Songs, autosaves and the recovery marker go to a temporary folder of
  // the test process, never to the data folder.
  static bool Start();
  static const std::string& SongsFolder();
  // Points the songs folder back at SongsFolder() after a test moved it.
  static void UseOwnSongsFolder();

  // Start values of song, voices and editor, Create again, all keys and the
  // mouse button released, pending input cleared, channels halted. The
  // remembered settings are forgotten first: every test starts with an
  // empty state folder of its own (XDG_STATE_HOME and HOME point into a
  // temporary folder for the whole process).
  void Reset();
  // Start values and Create again, keeping the state text: what a new run
  // of the program starts from.
  static void Restart();
  // The state file the tracker reads and writes in this process.
  static std::string StateFile();

  void KeyDown(int code);
  void KeyUp(int code);
  // Down and up, with the character the platform synthesises for editing keys.
  void PressKey(int code);
  // A key at the place of key code `position` on a US keyboard that types
  // `typed`: down (with the code of its label: typed's letter, else
  // position), its place, the character (none for 0), and up.
  void PressKeyTyping(int position, char16_t typed);
  // A note-on through the game's MIDI gate, as the MIDI input hands it on.
  void MidiNoteOn(int note, int velocity = 100);
  // The real MIDI input of the game (ALSA, else the JACK server named by
  // JACK_DEFAULT_SERVER): open, close, and one poll as the loop runs it after
  // its event poll.
  static bool OpenMidi();
  static void CloseMidi();
  static void PollMidi();
  void Type(const std::u16string& text);
  void Type(const std::string& text);
  void MoveMouse(float x, float y);
  void MouseDown(float x, float y);
  void MouseUp();
  // Down and up at (x, y); the hit stays counted until the next update.
  void Click(float x, float y);
  // The wheel turned by `notches` (positive: away from the user) with the
  // pointer at (x, y), as the platform's scroll callback reports it.
  void Wheel(float x, float y, float notches);

  void Update(int count = 1);
  // Render one frame and read the whole screen back (640 x 475 at any zoom:
  // what the render device reads back for the application).
  void Render();
  // Every pixel of the window's framebuffer as it is now (640 z x 475 z at
  // zoom z), rows top-down.
  static PixelBlock WindowPixels();

  const PixelBlock& screen() const { return screen_; }
  uint32_t Pixel(int x, int y) const { return screen_.At(x, y); }
  // Text of count cells from pixel (x, y) of the last rendered frame; every
  // screen background counts as background.
  std::string TextAt(int x, int y, int count) const;
  // Text of the character grid: column c at x = 11 c, text line at y.
  std::string Line(int y, int column, int count) const { return TextAt(11 * column, y, count); }

  // Gain and pitch of an audio channel as OpenAL holds them.
  static float ChannelGain(int channel);
  static float ChannelPitch(int channel);
  static bool ChannelPlaying(int channel);

 private:
  PixelBlock screen_;
};

}  // namespace tracker_test
