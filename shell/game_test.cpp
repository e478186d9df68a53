// The platform game in this process: gates, update rate, the loop with a fake
// clock, key and mouse events through the real delegate into a real input
// device, joystick polling, and the window.
#include "shell/game.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "graphics/gxtk_graphics.h"
#include "graphics/image.h"
#include "shell/app.h"
#include "shell/input_device.h"
#include "shell/key_translation.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

// Records the delegate calls that reach it.
class RecordingDelegate : public KoGameDelegate {
 public:
  // The mark after "start" is the game's own flag as seen from inside the call: "+" means
  // IsStarted() was already true. A rateInStart of 0 leaves the update rate alone, so tests that
  // don't set it run without a rate.
  void GameStart() override {
    log += "start" + std::string(currentGame->IsStarted() ? "+" : "-") + " ";
    if (rateInStart) currentGame->ChangeUpdateRate(rateInStart);
  }
  void GameSuspend() override { log += "suspend "; }
  void GameResume() override { log += "resume "; }
  void GameUpdate() override { log += "update "; }
  void GameRender() override { log += "render "; }
  void KeyInput(int kind, int data) override {
    log += "key" + std::to_string(kind) + ":" + std::to_string(data) + " ";
  }
  void MouseInput(int kind, int, float, float, float) override {
    log += "mouse" + std::to_string(kind) + " ";
  }
  void TouchInput(int kind, int, float, float) override {
    log += "touch" + std::to_string(kind) + " ";
  }
  void MotionInput(int kind, int, float, float, float) override {
    log += "motion" + std::to_string(kind) + " ";
  }
  void GraphicsLost() override { log += "lost "; }
  void MidiInput(int kind, int data, int value) override {
    log += "midi" + std::to_string(kind) + ":" + std::to_string(data) + ":" +
           std::to_string(value) + " ";
  }

  std::string log;
  int rateInStart = 0;
};

// Sleeping moves the time on by exactly the milliseconds asked for, with no overshoot, so a loop
// pass gives the same result on every run. slept adds up over all passes and is not reset between
// them.
class FakeClock : public LoopClock {
 public:
  double Now() override { return now; }
  void SleepMillis(int millis) override {
    now += millis / 1000.0;
    slept += millis;
  }
  double now = 10;
  int slept = 0;
};

class GameTest : public ::testing::Test {
 protected:
  // GLFW must be up before SetUp builds a game, because the KoGlfwGame constructor asks it for the
  // primary monitor and that monitor's video mode. The fixtures derived from this one inherit the
  // call.
  static void SetUpTestSuite() { glfwInit(); }
  void SetUp() override {
    game = new KoTamarindGame();
    game->SetDelegate(&delegate);
    game->SetLoopClock(&clock);
  }
  KoTamarindGame* game = nullptr;
  RecordingDelegate delegate;
  FakeClock clock;
};

// Without a monitor the constructor skips the desktop mode, and the expected size stays at the 0
// by 0 set here.
TEST_F(GameTest, NewGameBecomesCurrentWithItsStartValues) {
  EXPECT_EQ(currentGame, game);
  EXPECT_EQ(game->swapInterval, 1);
  EXPECT_EQ(game->CurrentUpdateRate(), 0);
  EXPECT_FALSE(game->IsStarted());
  EXPECT_EQ(game->window, nullptr);
  EXPECT_EQ(game->WindowWidth(), 0);
  int rootWidth = 0, rootHeight = 0;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
    rootWidth = glfwGetVideoMode(monitor)->width;
    rootHeight = glfwGetVideoMode(monitor)->height;
  }
  EXPECT_EQ(game->desktopVideoMode.width, rootWidth);
  EXPECT_EQ(game->desktopVideoMode.height, rootHeight);
}

TEST_F(GameTest, GatesPassNothingBeforeStart) {
  game->GameUpdate();
  game->GameRender();
  game->KeyInput(EvKeyDown, 65);
  game->MouseInput(EvMouseDown, 0, 1, 2, 0);
  game->TouchInput(EvTouchDown, 0, 1, 2);
  game->MotionInput(EvAcceleration, 0, 1, 2, 3);
  game->GraphicsLost();
  game->GameSuspend();
  game->GameResume();
  EXPECT_EQ(delegate.log, "");

  game->GameStart();
  game->GameStart();                   // once only
  EXPECT_EQ(delegate.log, "start+ ");  // started is set before the delegate runs
}

// Only changes of state reach the delegate: the early resume and the second suspend leave no
// entry. While suspended, the update is dropped but the render and the key pass, and the update
// after the resume is logged again.
TEST_F(GameTest, SuspendStopsUpdatesButNotRendersOrEvents) {
  game->GameStart();
  game->GameResume();  // not suspended: nothing
  game->GameSuspend();
  game->GameSuspend();
  game->GameUpdate();
  game->GameRender();
  game->KeyInput(EvKeyDown, 65);
  game->GameResume();
  game->GameUpdate();
  EXPECT_EQ(delegate.log, "start+ suspend render key1:65 resume update ");
}

// A rate of 0 must not reach the division 1.0 / rate, so the period of the last real rate stays.
// The schedule is cleared in both cases, which is why nextUpdate is set to 5 again before the
// second call.
TEST_F(GameTest, UpdateRateSetsThePeriodAndClearsTheSchedule) {
  game->nextUpdate = 5;
  game->ChangeUpdateRate(51);
  EXPECT_EQ(game->CurrentUpdateRate(), 51);
  EXPECT_DOUBLE_EQ(game->updatePeriod, 1.0 / 51);
  EXPECT_EQ(game->nextUpdate, 0);
  game->nextUpdate = 5;
  game->ChangeUpdateRate(0);
  EXPECT_DOUBLE_EQ(game->updatePeriod, 1.0 / 51);  // kept
  EXPECT_EQ(game->nextUpdate, 0);
}

// At 51 updates a second the period is about 19.6 ms, so the whole-millisecond sleep is 19. The
// later 100 ms delay covers five whole periods (5/51 s is about 98 ms), yet the pass makes four
// updates and leaves nextUpdate at 0: a long stall is not caught up in full, and the schedule
// starts afresh.
TEST_F(GameTest, LoopPassesWithAFakeClock) {
  delegate.rateInStart = 51;  // like the tracker's Create
  game->GameStart();
  game->RunLoopPass();
  EXPECT_EQ(delegate.log, "start+ render update ");

  delegate.log.clear();
  game->RunLoopPass();
  EXPECT_EQ(clock.slept, 19);  // the rest of 1/51 s, truncated
  EXPECT_EQ(delegate.log, "render update ");

  delegate.log.clear();
  clock.now += 0.100;
  game->RunLoopPass();
  EXPECT_EQ(delegate.log, "render update update update update ");
  EXPECT_EQ(game->nextUpdate, 0);
}

// The real delegate over a real input device, without the render and audio devices.
class InputEventTest : public GameTest {
 protected:
  // The started flag is set by hand because the real delegate's GameStart would create the
  // graphics and audio devices and call Create on the app. Only input is set here, so tests must
  // keep to key, mouse, touch and motion events: GameUpdate and GraphicsLost go through the audio
  // or graphics pointers.
  void SetUp() override {
    GameTest::SetUp();
    input = new c_InputDevice();
    realDelegate.input = input;
    game->SetDelegate(&realDelegate);
    game->started = true;
  }
  // Takes the typed characters out of the device until it returns 0, so a second call in the same
  // test sees only those that came after the first.
  std::vector<int> Chars() {
    std::vector<int> chars;
    while (int c = input->NextTypedChar()) chars.push_back(c);
    return chars;
  }
  c_GameDelegate realDelegate;
  c_InputDevice* input = nullptr;
};

// The press and the three repeats each send character 8, which makes four, while the hit count
// stays at the 1 of the press.
TEST_F(InputEventTest, RepeatSendsCharactersButNoHits) {
  DispatchGlfwKey(*game, GLFW_KEY_BACKSPACE, GLFW_PRESS);
  for (int i = 0; i < 3; ++i) DispatchGlfwKey(*game, GLFW_KEY_BACKSPACE, GLFW_REPEAT);
  EXPECT_EQ(input->KeyHits(KeyBackspace), 1);
  EXPECT_EQ(Chars(), std::vector<int>({8, 8, 8, 8}));
  DispatchGlfwKey(*game, GLFW_KEY_BACKSPACE, GLFW_RELEASE);
  EXPECT_FALSE(input->IsKeyHeld(KeyBackspace));
}

// Arrow characters lie above the 16-bit range, as 65536 plus 37 to 40, so they can't clash with a
// typed one. A and F1 count as hits but add no character on this path, which is why eight presses
// give six characters.
TEST_F(InputEventTest, ArrowsAndEditingKeysSendTheirCharacters) {
  for (int key : {GLFW_KEY_LEFT, GLFW_KEY_UP, GLFW_KEY_RIGHT, GLFW_KEY_DOWN, GLFW_KEY_DELETE,
                  GLFW_KEY_ENTER, GLFW_KEY_A, GLFW_KEY_F1}) {
    DispatchGlfwKey(*game, key, GLFW_PRESS);
  }
  EXPECT_EQ(Chars(), std::vector<int>({65536 + 37, 65536 + 38, 65536 + 39, 65536 + 40, 127, 13}));
  EXPECT_EQ(input->KeyHits(KeyLeft), 1);
  EXPECT_EQ(input->KeyHits('A'), 1);
  EXPECT_EQ(input->KeyHits(KeyF1), 1);
}

// Action 7 is none of GLFW's release (0), press (1) and repeat (2), so even a known key such as A
// leaves no trace.
TEST_F(InputEventTest, UnknownKeysAndActionsAreIgnored) {
  DispatchGlfwKey(*game, GLFW_KEY_UNKNOWN, GLFW_PRESS);
  DispatchGlfwKey(*game, GLFW_KEY_LEFT_SUPER, GLFW_PRESS);
  DispatchGlfwKey(*game, GLFW_KEY_A, 7);
  EXPECT_EQ(input->keyHitQueueLength, 0);
  EXPECT_TRUE(Chars().empty());
}

// The delegate records button + 1 as the key code, so button 0 lands on KeyMouseLeft and button 2
// on KeyMouseMiddle. One press also shows up as a hit on KeyTouch0. A move does not read the
// button, hence the -1.
TEST_F(InputEventTest, MouseEventsMoveThePointerAndTouchZero) {
  game->MouseInput(EvMouseDown, 0, 10, 20, 0);
  EXPECT_EQ(input->MouseButtonHits(0), 1);
  EXPECT_EQ(input->KeyHits(KeyTouch0), 1);
  EXPECT_FLOAT_EQ(input->PointerPosX(), 10);
  EXPECT_FLOAT_EQ(input->touchY[0], 20);

  game->MouseInput(EvMouseUp, 0, 99, 99, 0);  // the position of a release is not read
  EXPECT_FALSE(input->IsKeyHeld(KeyMouseLeft));
  EXPECT_FLOAT_EQ(input->PointerPosX(), 10);

  game->MouseInput(EvMouseMove, -1, 30, 40, 2);
  EXPECT_FLOAT_EQ(input->PointerPosY(), 40);
  EXPECT_FLOAT_EQ(input->wheelValue, 2);

  game->MouseInput(EvMouseDown, 2, 30, 40, 0);
  EXPECT_EQ(input->KeyHits(KeyMouseMiddle), 1);
}

// Only touch 0 drives the pointer: touch 3 goes down at 7, but the pointer stays at 5. Indexes
// outside 0 to 31 are turned away in the delegate, before they could become a key code or an index
// into the touch positions.
TEST_F(InputEventTest, TouchesAndAcceleration) {
  game->TouchInput(EvTouchDown, 0, 5, 6);
  EXPECT_TRUE(input->IsKeyHeld(KeyMouseLeft));
  EXPECT_FLOAT_EQ(input->PointerPosX(), 5);
  game->TouchInput(EvTouchDown, 3, 7, 8);
  EXPECT_TRUE(input->IsKeyHeld(KeyTouch0 + 3));
  EXPECT_FLOAT_EQ(input->touchX[3], 7);
  EXPECT_FLOAT_EQ(input->PointerPosX(), 5);
  game->TouchInput(EvTouchUp, 0, 0, 0);
  EXPECT_FALSE(input->IsKeyHeld(KeyMouseLeft));
  game->TouchInput(EvTouchDown, 40, 1, 1);  // no such touch
  game->TouchInput(EvTouchDown, -1, 1, 1);
  EXPECT_FALSE(input->IsKeyHeld(KeyTouch0 + 40));
  game->MotionInput(EvAcceleration, 0, 1, 2, 3);
  EXPECT_FLOAT_EQ(input->accelZ, 3);
}

// A game that reports one joystick on port 0.
class JoystickGame : public KoTamarindGame {
 public:
  // Buttons 0 and 31 are the two ends of the array, so a poll that maps them off by one fails at
  // 256 or 287.
  bool ReadJoystick(int port, float (&x)[2], float (&)[2], float (&)[2],
                    bool (&buttons)[32]) override {
    if (port != 0) return false;
    x[0] = 0.5f;
    for (int i = 0; i < 32; ++i) buttons[i] = (i == 0 || i == 31) && pressed;
    return true;
  }
  bool pressed = true;
};

// The game is a local object that the poll reaches through currentGame, not through an argument.
// currentGame is therefore cleared at the end, or it would point to a destroyed object. Button n
// of port 0 is key 256 + n, so button 31 is 287.
TEST(JoystickPoll, ButtonsBecomeKeyCodesOfTheirPort) {
  glfwInit();
  JoystickGame game;
  c_InputDevice input;
  input.PollJoysticks();
  EXPECT_FLOAT_EQ(input.joyStates[0]->stickX[0], 0.5f);
  EXPECT_TRUE(input.IsKeyHeld(256));
  EXPECT_TRUE(input.IsKeyHeld(287));
  EXPECT_EQ(input.KeyHits(256), 1);
  input.ClearUpdateInput();
  input.PollJoysticks();  // still held: no new hit
  EXPECT_EQ(input.KeyHits(256), 0);
  game.pressed = false;
  input.PollJoysticks();
  EXPECT_FALSE(input.IsKeyHeld(287));
  currentGame = nullptr;
}

// Needs a machine with no joystick, where even port 0 lies past the count. Ports -1 and 4 are
// refused by the range check before joystickIds is indexed. Passing true forces a new scan instead
// of returning the stored count.
TEST_F(GameTest, NoJoysticksOnThisMachine) {
  float x[2], y[2], z[2];
  bool buttons[32];
  EXPECT_FALSE(game->ReadJoystick(0, x, y, z, buttons));
  EXPECT_FALSE(game->ReadJoystick(-1, x, y, z, buttons));
  EXPECT_FALSE(game->ReadJoystick(4, x, y, z, buttons));
  EXPECT_EQ(game->ScanJoysticks(true), game->joystickCount);
}

// The vector's size limits what is written: nine entries keep their -5 from index 7 on, two get
// only the first two values, and an empty one is left alone. Seconds may read 60 in a leap second.
TEST_F(GameTest, FillDateWritesAtMostSevenEntries) {
  std::vector<int> date(9, -5);
  game->FillDate(date);
  EXPECT_GE(date[0], 2024);
  EXPECT_GE(date[1], 1);
  EXPECT_LE(date[1], 12);
  EXPECT_LE(date[5], 60);
  EXPECT_EQ(date[6], 0);
  EXPECT_EQ(date[7], -5);
  std::vector<int> two(2, -5);
  game->FillDate(two);
  EXPECT_EQ(two[0], date[0]);
  std::vector<int> none;
  game->FillDate(none);
}

// Centring uses integer division: on a desktop 1080 high, a 475 high window goes to y = 605 / 2 =
// 302. graphicsGeneration goes up by one with each opened window, as every new window brings a new
// context.
TEST_F(GameTest, OpenWindowCentresItAndCountsTheContext) {
  int generation = graphicsGeneration;
  game->OpenWindow(640, 475, WindowDecorated);
  ASSERT_NE(game->window, nullptr);
  EXPECT_EQ(graphicsGeneration, generation + 1);
  EXPECT_EQ(game->WindowWidth(), 640);
  EXPECT_EQ(game->WindowHeight(), 475);
  EXPECT_TRUE(glfwGetWindowAttrib(game->window, GLFW_VISIBLE));
  EXPECT_FALSE(glfwGetWindowAttrib(game->window, GLFW_RESIZABLE));
  int x = 0, y = 0;
  glfwGetWindowPos(game->window, &x, &y);
  EXPECT_EQ(x, (game->desktopVideoMode.width - 640) / 2);
  EXPECT_EQ(y, (game->desktopVideoMode.height - 475) / 2);

  // Re-opening replaces the window and its context.
  GLFWwindow* first = game->window;
  game->OpenWindow(320, 200, WindowDecorated);
  EXPECT_EQ(graphicsGeneration, generation + 2);
  EXPECT_EQ(game->WindowWidth(), 320);
  EXPECT_EQ(glfwGetCurrentContext(), game->window);
  (void)first;

  game->SetCursorVisible(false);
  EXPECT_EQ(glfwGetInputMode(game->window, GLFW_CURSOR), GLFW_CURSOR_HIDDEN);
  game->SetCursorVisible(true);
  EXPECT_EQ(glfwGetInputMode(game->window, GLFW_CURSOR), GLFW_CURSOR_NORMAL);
  glfwDestroyWindow(game->window);
  game->window = nullptr;
}

// Clears the window to the colour it is given, through a real render device,
// unless the kept screen shows that colour already.
class ClearingDelegate : public RecordingDelegate {
 public:
  void GameRender() override {
    graphicsDevice->DeviceFrameBegin();
    if (!graphicsDevice->ScreenKept() || red != shown) graphicsDevice->Clear(red, 0, 0);
    shown = red;
    graphicsDevice->DeviceFrameEnd();
  }
  float red = 0;
  // No red value used here is negative, so the first frame differs from this and is cleared even
  // if the screen counts as kept.
  float shown = -1;
};

// shownFrameCount rises only when a pass puts a frame in the window, so a steady count proves that
// unchanged frames are skipped. The device is replaced for the test and the saved one put back at
// the end.
TEST_F(GameTest, UnchangedFramesAreNotShownAgainUntilTheWindowIsExposed) {
  game->OpenWindow(640, 475, WindowDecorated);
  gxtkGraphics* saved = graphicsDevice;
  graphicsDevice = new gxtkGraphics();
  graphicsDevice->SetKeepScreen(true);
  ClearingDelegate drawing;
  game->SetDelegate(&drawing);
  game->GameStart();
  // Passes with real pauses, so that the X server's events reach the poll.
  auto passes = [&](int count) {
    for (int i = 0; i < count; ++i) {
      game->RunLoopPass();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  passes(20);  // the first frame, and again after the window was first exposed
  const long settled = game->shownFrameCount;
  EXPECT_GE(settled, 1);
  passes(5);
  EXPECT_EQ(game->shownFrameCount, settled);

  drawing.red = 200;
  passes(5);
  EXPECT_EQ(game->shownFrameCount, settled + 1);

  // The colour is unchanged here, so the delegate clears again only if ScreenKept() turns false,
  // which takes the window's expose event. That event arrives in its own time, hence up to 100
  // passes. The pixel is ARGB, with red 200 as C8.
  glfwHideWindow(game->window);
  glfwShowWindow(game->window);
  for (int i = 0; i < 100 && game->shownFrameCount == settled + 1; ++i) passes(1);
  EXPECT_EQ(game->shownFrameCount, settled + 2);
  std::vector<int> pixel(1);
  graphicsDevice->ReadPixels(pixel, 10, 10, 1, 1, 0, 1);
  EXPECT_EQ(static_cast<uint32_t>(pixel[0]), 0xFFC80000u);

  delete graphicsDevice;
  graphicsDevice = saved;
  glfwDestroyWindow(game->window);
  game->window = nullptr;
}

// The log is emptied after the key press has arrived and no events are polled after xdotool's
// keyup, so the single key2:65, a release of A, can only come from replacing the window. Without
// it the key would stay held in the input device.
TEST_F(GameTest, ReopeningTheWindowReleasesHeldKeys) {
  game->OpenWindow(640, 475, WindowDecorated);
  game->GameStart();
  std::string wid;
  {
    ChildProcess search({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(getpid())});
    search.Wait(10);
    wid = search.out().substr(0, search.out().find('\n'));
  }
  ASSERT_FALSE(wid.empty());
  ASSERT_TRUE(RunXdotool({"windowfocus", "--sync", wid}));
  ASSERT_TRUE(RunXdotool({"keydown", "a"}));
  // The press travels through the X server, so it is polled for, for about a second at most.
  for (int i = 0; i < 100 && glfwGetKey(game->window, GLFW_KEY_A) != GLFW_PRESS; ++i) {
    glfwPollEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(glfwGetKey(game->window, GLFW_KEY_A), GLFW_PRESS);
  delegate.log.clear();
  game->OpenWindow(640, 475, WindowDecorated);
  RunXdotool({"keyup", "a"});
  EXPECT_EQ(delegate.log, "key2:65 ");
  glfwDestroyWindow(game->window);
  game->window = nullptr;
}

// A script named xdg-open is put first in PATH, which posix_spawnp searches, so PATH must change
// before the call. It prints a bar after each argument: a single bar at the end proves the address
// came as one argument, with no shell to split it or run the $(...) part.
TEST_F(GameTest, OpenLinkStartsXdgOpenWithTheUrlAsOneArgument) {
  TempDir folder;
  std::string record = folder.File("args");
  // The script writes under another name and then renames, so the reading loop below finds either
  // nothing or the whole record, not half a line.
  std::string script =
      folder.Write("xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > " + record + ".tmp && mv " +
                                   record + ".tmp " + record + "\n");
  chmod(script.c_str(), 0755);
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (folder.path() + ":" + path).c_str(), 1);
  String url = u"http://example.invalid/?a=1;b=$(touch x) 'q' \u0141";
  game->OpenLink(url);
  setenv("PATH", path.c_str(), 1);
  std::string seen;
  for (int i = 0; i < 500 && seen.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    seen = TempDir::Read(record);
  }
  EXPECT_EQ(seen, "http://example.invalid/?a=1;b=$(touch x) 'q' A|");  // low byte of U+0141
}

// The expected count is worked out from GLFW's own list: of modes at 60, 75 and 0 Hz, the first
// and last count.
TEST_F(GameTest, DisplayModesAreThoseAt60HzOrUnspecified) {
  std::vector<KoDisplayMode*> modes = game->ListDisplayModes();
  int count = 0;
  const GLFWvidmode* platform = glfwGetVideoModes(glfwGetPrimaryMonitor(), &count);
  size_t expected = 0;
  for (int i = 0; i < count; ++i) {
    if (platform[i].refreshRate == 60 || platform[i].refreshRate == 0) ++expected;
  }
  EXPECT_EQ(modes.size(), expected);
  KoDisplayMode* desktop = game->CurrentDesktopMode();
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(desktop->width, game->desktopVideoMode.width);
}

}  // namespace
