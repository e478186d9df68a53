// One run of the real tracker program for an end-to-end scenario: starts
// build/kvtr (or an installed copy) on the tests' own display
// (private_display.h), in the build folder as working directory, with
// OpenAL Soft's wave backend recording what it plays, a home folder of its
// own and the test process's songs folder (KVTR_SONGS, a temporary folder
// shared by its sessions), so that no song or recovery file it saves lands
// in the build folder or a real home; and drives it only from
// outside: xdotool keys, typed text and clicks at the screen's own
// coordinates, the real zenity dialogs answered by xdotool. Outcomes are read
// from screenshots (import), the captured WAV and the files on disk.
//
// The window may be zoomed (every screen pixel a z x z block of the window):
// clicks take window pixels, while the text readers read the screen as at
// 1x, from the screenshot reduced by its zoom.
//
// Everything a scenario produces goes to build/e2e/<scenario>/: screenshots
// (numbered, named by what was being checked), capture.wav, the tracker's
// output (tracker.log) and the wave backend's config. The folder is emptied
// when the scenario starts and removed when it passes, so after a run only
// the failed scenarios' folders are left for a person to look at.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/private_display.h"
#include "tests/e2e/wav_capture.h"
#include "tests/support/child_process.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_window.h"

// Colours of the screen behind text, as 0xAARRGGBB.
constexpr uint32_t kHeaderBar = 0xFF262626;  // (38, 38, 38)
constexpr uint32_t kPatternArea = 0xFF000000;
constexpr uint32_t kPanel = 0xFF563C6A;      // (86, 60, 106)
constexpr uint32_t kCursorBar = 0xFF52484A;  // (82, 72, 74), the line being edited
constexpr uint32_t kSelection = 0xFF224E60;  // (34, 78, 96), behind selected cells

class TrackerSession {
 public:
  using ms = std::chrono::milliseconds;

  // The songs folder's autosave folder (recovery files and the marker of
  // unsaved changes) is emptied first unless keepRecovery: a scenario that
  // checks the recovery offer at start keeps what the previous run left.
  // The private display has a screen of screenSize ("WIDTHxHEIGHT").
  explicit TrackerSession(const std::string& scenario, bool keepRecovery = false,
                          const std::string& screenSize = kDefaultScreenSize);
  ~TrackerSession();  // ends the tracker and its dialogs; keeps artifacts only on failure

  // The home folder the tracker runs with (its remembered settings live in
  // <home>/.local/state/kvtr/); <artifact folder>/home unless set before
  // Start, so that runs can share one.
  void SetHome(const std::string& home) { home_ = home; }
  const std::string& home() const { return home_; }
  // Starts the tracker (with `arguments` on its command line) and waits
  // until its window is up and reads `status` (any: "", for a start that
  // asks a question first). Adds a test failure and returns false otherwise.
  bool Start(const std::vector<std::string>& arguments = {},
             const std::string& status = "Standby...");
  // Before Start: one more environment variable for the tracker.
  void SetEnvironment(const std::string& name, const std::string& value) {
    environment_[name] = value;
  }
  // Before Start: the tracker's standard input (a terminal, say) instead of
  // /dev/null.
  void SetInput(const std::string& path) { input_ = path; }
  // Another program to start (an installed copy) and its working folder.
  void SetProgram(const std::string& program, const std::string& workingDirectory) {
    program_ = program;
    workingDirectory_ = workingDirectory;
  }
  ChildProcess& process() { return process_; }
  const WindowInfo& window() const { return window_; }
  X11Display& display() { return display_; }
  const std::string& artifactDir() const { return dir_; }

  // Input. Each key is a separate press and release, `delay` apart. The
  // tracker keeps typed characters it has not yet taken for its next
  // updates, but key hits (cursor keys, F-keys, Space) act in the update
  // they arrive in, so a generous delay keeps them in the order typed.
  bool FocusTracker();
  void Keys(const std::vector<std::string>& keys, ms delay = ms(120));
  void TypeText(const std::string& text, ms delay = ms(120));
  // Left click(s) at window pixel (x, y).
  void Click(int x, int y, int count = 1, ms delay = ms(120));
  // The wheel turned by `notches` at window pixel (x, y): positive away from
  // the user (button 4), negative towards (button 5).
  void Wheel(int x, int y, int notches, ms delay = ms(120));
  // Moves the pointer to a root position (outside the tracker window).
  void MovePointerToRoot(int x, int y);

  // Screen. Shot() takes a screenshot named after `label` and keeps it as
  // the current one; Text() reads from the current one.
  bool Shot(const std::string& label);
  // The current screenshot as the window shows it, its zoom (the window's
  // width over 640 when that is whole and the height agrees, else 1), and
  // the screen as at 1x (one pixel of every zoom x zoom block).
  const PixelBlock& windowShot() const { return windowShot_; }
  int zoom() const { return zoom_; }
  const PixelBlock& screen() const { return screen_; }
  std::string Text(int x, int y, int count, uint32_t background) const;
  std::string Text(int x, int y, int count, const std::vector<uint32_t>& backgrounds) const;
  std::string Status() const;  // the status field of the header (column 43 on)
  // Text of the pattern line n (1..32) as the screen shows it: the note name
  // of voice v (3 characters) and its volume digit. Line 1 starts on the
  // header bar, and the line being edited lies partly on the cursor bar.
  std::string NoteName(int line, int voice) const;
  std::string VolumeDigit(int line, int voice) const;
  // One panel line ("         WAV:01") at y.
  std::string PanelLine(int y) const;
  // Takes screenshots until `read` returns `expected` or the time is over;
  // returns the last text read.
  template <typename Read>
  std::string WaitForText(const std::string& label, const std::string& expected, Read read,
                          ms timeout = ms(3000));
  std::string WaitForStatus(const std::string& expected, ms timeout = ms(3000));

  // Dialogs: waits for a window of the tracker's child processes titled
  // `title`; 0 when none appears in time.
  unsigned long WaitForDialog(const std::string& title, ms timeout = ms(6000));
  // Focuses the dialog, optionally types text, presses the keys, and waits
  // until it has gone. False when it stays.
  // With replaceText the text first selects all of the field it goes into
  // (a save chooser's proposed name).
  bool AnswerDialog(unsigned long dialog, const std::string& text,
                    const std::vector<std::string>& keys, bool replaceText = false);
  bool DialogGone(unsigned long dialog, ms timeout);

  // Audio: the capture file and what it holds now.
  const std::string& wavPath() const { return wavPath_; }
  size_t FramesNow() const { return CapturedFrames(wavPath_); }
  bool ReadAudio(Capture& out) const { return ReadCapture(wavPath_, out); }

  // The songs folder of every session of this test process: a temporary
  // folder (not made until the tracker needs it), never the build folder.
  static std::string SongsDir();
  static std::string AutosaveDir() { return SongsDir() + "/autosave"; }
  static void Sleep(ms duration);

 private:
  std::string displayError_, dir_, wavPath_, home_, input_;
  std::map<std::string, std::string> environment_;
  std::string program_ = KVTR_BINARY, workingDirectory_ = KVTR_BUILD_DIR;
  ChildProcess process_;
  X11Display display_;
  WindowInfo window_;
  ScreenFont font_;
  PixelBlock windowShot_, screen_;
  int zoom_ = 1;
  int shotCount_ = 0;
};

template <typename Read>
std::string TrackerSession::WaitForText(const std::string& label, const std::string& expected,
                                        Read read, ms timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  std::string got;
  for (;;) {
    if (Shot(label)) got = read();
    if (got == expected || std::chrono::steady_clock::now() >= end) return got;
    Sleep(ms(60));
  }
}
