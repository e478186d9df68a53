/*
 * Starts the tracker as a child process on a private display, sends it input through xdotool and
 * reads its screen back as text. Start comes before the input and screen calls, because it finds
 * the window whose id they use. Shot stores a screenshot, reduced to 1x in screen_, and Text and
 * the readers built on it see that picture until the next Shot; WaitForStatus takes new ones
 * itself. Dialogs are handled as separate X windows belonging to other processes than the tracker.
 * The destructor ends the process, then keeps or removes the artifact folder by the test's result.
 */
#include "tests/e2e/tracker_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "tests/e2e/private_display.h"

namespace fs = std::filesystem;

namespace {

constexpr char kXdotool[] = "xdotool";

std::string Printable(const std::string& s) {
  std::string out;
  for (char c : s) out += (c == '\x1a') ? '?' : c;
  return out;
}

// The display must be chosen before the session's own connection opens.
std::string ChooseDisplay(const std::string& screenSize) {
  std::string error;
  UsePrivateDisplay(&error, screenSize);
  return error;
}

// The zoom of a screenshot of the tracker's window.
int ZoomOf(const PixelBlock& shot) {
  // The division rounds down, so the products check the real size: 1280 x 950 gives 2, but 1300 x
  // 950 gives 1 because 640 * 2 is not 1300.
  const int zoom = shot.width / 640;
  return zoom > 1 && shot.width == 640 * zoom && shot.height == 475 * zoom ? zoom : 1;
}

// One pixel (the top-left one) of every zoom x zoom block.
PixelBlock Reduced(const PixelBlock& shot, int zoom) {
  // At zoom 2, pixel (3, 5) of the result comes from (6, 10) of the shot.
  PixelBlock out;
  out.width = shot.width / zoom;
  out.height = shot.height / zoom;
  out.argb.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.argb[static_cast<size_t>(y) * out.width + x] = shot.At(x * zoom, y * zoom);
  return out;
}

}  // namespace

// displayError_ is declared ahead of display_ in the class, so ChooseDisplay runs before display_
// is constructed. Moving that declaration below display_ would undo the order.
TrackerSession::TrackerSession(const std::string& scenario, bool keepRecovery,
                               const std::string& screenSize)
    : displayError_(ChooseDisplay(screenSize)) {
  dir_ = std::string(KVTR_BUILD_DIR) + "/e2e/" + scenario;
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
  if (!keepRecovery) fs::remove_all(AutosaveDir(), ignored);
  fs::create_directories(dir_);
  wavPath_ = dir_ + "/capture.wav";
  home_ = dir_ + "/home";
  font_.Load(std::string(KVTR_DATA_DIR) + "/pithfont.png");
}

TrackerSession::~TrackerSession() {
  int status = 0;
  // Asked before Kill, with no waiting, so that an exit of the tracker's own can be told from the
  // one forced below.
  if (process_.pid() > 0 && process_.Wait(ms(0), &status) && ::testing::Test::HasFailure())
    std::printf("e2e: the tracker had ended by itself with status %d\n", status);
  process_.Kill();
  // HasFailure covers the whole running test, so a failed check outside this session keeps the
  // folder too.
  if (!::testing::Test::HasFailure()) {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  } else {
    std::printf("e2e: screenshots, capture.wav and tracker.log kept in %s\n", dir_.c_str());
  }
}

void TrackerSession::Sleep(ms duration) { std::this_thread::sleep_for(duration); }

std::string TrackerSession::SongsDir() {
  static const TempDir songs;  // one per test process, removed when it ends
  return songs.File("songs");
}

bool TrackerSession::Start(const std::vector<std::string>& arguments,
                           const std::string& expectedStatus) {
  if (!display_.ok()) {
    ADD_FAILURE() << "no X display (DISPLAY=" << (getenv("DISPLAY") ? getenv("DISPLAY") : "")
                  << "): " << displayError_;
    return false;
  }
  if (!font_.loaded()) {
    ADD_FAILURE() << "font " << KVTR_DATA_DIR << "/pithfont.png is missing: build kvtr_assets";
    return false;
  }
  std::string config = dir_ + "/wave.conf";
  if (!WriteCaptureConfig(config, wavPath_)) {
    ADD_FAILURE() << "cannot write " << config;
    return false;
  }
  ChildProcess::Options options;
  options.workingDirectory = workingDirectory_;
  options.outputFile = dir_ + "/tracker.log";
  options.inputFile = input_;
  // Never the real home: the tracker writes its settings there.
  fs::create_directories(home_);
  std::map<std::string, std::string> environment = environment_;
  // insert leaves existing keys alone, so a value given through SetEnvironment wins over the
  // default here, for instance a SPEECHD_ADDRESS that points at a test's own server.
  environment.insert({{"ALSOFT_CONF", config},
                      {"ALSOFT_DRIVERS", "wave"},
                      {"GSETTINGS_BACKEND", "memory"},
                      {"HOME", home_},
                      {"XDG_STATE_HOME", ""},
                      {"XDG_DATA_HOME", ""},
                      {"KVTR_SONGS", SongsDir()},
                      // Ctrl+Alt+S (a storm may press it) must not start a
                      // real speech server: a socket of its own, never served,
                      // for which the speech library spawns none.
                      {"SPEECHD_ADDRESS", "unix_socket:" + dir_ + "/no-speech-server"}});
  options.environment = EnvironmentWith(environment);
  std::vector<std::string> argv{program_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  if (!process_.Start(argv, options)) {
    ADD_FAILURE() << "cannot start " << program_;
    return false;
  }
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < end) {
    // Checked in each round, so a crash at start fails at once instead of after the full 15 s.
    if (!process_.running()) {
      ADD_FAILURE() << "the tracker ended during start-up; see " << dir_ << "/tracker.log";
      return false;
    }
    std::vector<WindowInfo> windows = display_.WindowsOf(process_.pid(), false);
    if (!windows.empty()) {
      window_ = windows.front();
      break;
    }
    Sleep(ms(20));
  }
  if (window_.id == 0) {
    ADD_FAILURE() << "no window of the tracker appeared within 15 s";
    return false;
  }
  // With no status expected, a window is enough and no screenshot is taken.
  if (expectedStatus.empty()) return true;
  std::string status = WaitForStatus(expectedStatus, ms(10000));
  if (status != expectedStatus) {
    ADD_FAILURE() << "start-up screen reads status \"" << Printable(status) << "\" instead of \""
                  << expectedStatus << "\"";
    return false;
  }
  return true;
}

bool TrackerSession::FocusTracker() {
  // Keys and TypeText name no window, so their input goes to whichever one has the focus. --sync
  // waits until the focus has really moved.
  return RunTool({kXdotool, "windowfocus", "--sync", std::to_string(window_.id)}).status == 0;
}

void TrackerSession::Keys(const std::vector<std::string>& keys, ms delay) {
  std::vector<std::string> argv{kXdotool, "key", "--delay", std::to_string(delay.count())};
  argv.insert(argv.end(), keys.begin(), keys.end());
  RunTool(argv, ms(60000));
  // The tool's delay spaces the keys within one call; this pause separates the last key from
  // whatever the test does next.
  Sleep(delay);
}

void TrackerSession::TypeText(const std::string& text, ms delay) {
  RunTool({kXdotool, "type", "--delay", std::to_string(delay.count()), text}, ms(60000));
  Sleep(delay);
}

void TrackerSession::Click(int x, int y, int count, ms delay) {
  RunTool({kXdotool, "mousemove", "--window", std::to_string(window_.id), std::to_string(x),
           std::to_string(y), "click", "--repeat", std::to_string(count), "--delay",
           std::to_string(delay.count()), "1"},
          ms(60000));
  Sleep(delay);
}

void TrackerSession::Wheel(int x, int y, int notches, ms delay) {
  // The sign of notches picks the button and its size the repeat count: -2 becomes two clicks of
  // button 5.
  RunTool({kXdotool, "mousemove", "--window", std::to_string(window_.id), std::to_string(x),
           std::to_string(y), "click", "--repeat", std::to_string(notches > 0 ? notches : -notches),
           "--delay", std::to_string(delay.count()), notches > 0 ? "4" : "5"},
          ms(60000));
  Sleep(delay);
}

void TrackerSession::MovePointerToRoot(int x, int y) {
  RunTool({kXdotool, "mousemove", std::to_string(x), std::to_string(y)});
}

bool TrackerSession::Shot(const std::string& label) {
  char name[32];
  // The counter goes up on every attempt, even a failed one, so a label used repeatedly gets a
  // file each time: 001_status.png, 002_status.png.
  std::snprintf(name, sizeof name, "%03d_", ++shotCount_);
  std::string path = dir_ + "/" + name + label + ".png";
  ToolResult r = RunTool({"import-im6.q16", "-window", std::to_string(window_.id), path});
  // On failure zoom_ and screen_ still hold the previous good shot, so a caller that ignores the
  // result would read an old screen.
  if (r.status != 0 || !LoadPng(path, windowShot_) || windowShot_.width <= 0) return false;
  zoom_ = ZoomOf(windowShot_);
  screen_ = zoom_ > 1 ? Reduced(windowShot_, zoom_) : windowShot_;
  return true;
}

std::string TrackerSession::Text(int x, int y, int count, uint32_t background) const {
  return ReadScreenText(screen_, font_, x, y, count, background);
}

std::string TrackerSession::Text(int x, int y, int count,
                                 const std::vector<uint32_t>& backgrounds) const {
  return ReadScreenText(screen_, font_, x, y, count, backgrounds);
}

std::string TrackerSession::Status() const {
  // Column 43 of 11-pixel cells starts at x = 473. The field is read at its full 15 characters,
  // and the blanks that pad it are cut off so that it compares equal to "Standby...".
  std::string s = Text(11 * 43, -1, 15, kHeaderBar);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string TrackerSession::NoteName(int line, int voice) const {
  return Text(11 * (4 + 6 * (voice - 1)), 12 * line, 3,
              {kPatternArea, kHeaderBar, kCursorBar, kSelection});
}

std::string TrackerSession::VolumeDigit(int line, int voice) const {
  // The digit sits three columns right of the note name's start: column 19, x = 209, for voice 3.
  return Text(11 * (7 + 6 * (voice - 1)), 12 * line, 1,
              {kPatternArea, kHeaderBar, kCursorBar, kSelection});
}

std::string TrackerSession::PanelLine(int y) const { return Text(385, y, 15, kPanel); }

std::string TrackerSession::WaitForStatus(const std::string& expected, ms timeout) {
  return WaitForText(
      "status", expected, [this] { return Status(); }, timeout);
}

unsigned long TrackerSession::WaitForDialog(const std::string& title, ms timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  do {
    for (const WindowInfo& w : display_.WindowsOf(process_.pid(), true))
      if (w.id != window_.id && w.pid != process_.pid() && w.title == title) return w.id;
    Sleep(ms(25));
  } while (std::chrono::steady_clock::now() < end);
  return 0;
}

bool TrackerSession::DialogGone(unsigned long dialog, ms timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  do {
    // A window that is merely unmapped counts as gone; it need not have been destroyed.
    if (!display_.Describe(dialog).viewable) return true;
    Sleep(ms(25));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

bool TrackerSession::AnswerDialog(unsigned long dialog, const std::string& text,
                                  const std::vector<std::string>& keys, bool replaceText) {
  // A freshly mapped GTK window may drop the first keys; try twice.
  for (int attempt = 0; attempt < 2; ++attempt) {
    RunTool({kXdotool, "windowfocus", "--sync", std::to_string(dialog)});
    // The second attempt gives the dialog longer to settle, 600 ms instead of 250.
    Sleep(ms(attempt == 0 ? 250 : 600));
    if (replaceText) RunTool({kXdotool, "key", "ctrl+a"});
    if (!text.empty()) RunTool({kXdotool, "type", "--delay", "20", text}, ms(30000));
    if (!keys.empty()) {
      Sleep(ms(100));
      std::vector<std::string> argv{kXdotool, "key", "--delay", "60"};
      argv.insert(argv.end(), keys.begin(), keys.end());
      RunTool(argv);
    }
    if (DialogGone(dialog, ms(3000))) return true;
    // Clears what this attempt typed; otherwise the next one could add the same text to it.
    if (!text.empty()) RunTool({kXdotool, "key", "ctrl+a", "BackSpace"});
  }
  return false;
}
