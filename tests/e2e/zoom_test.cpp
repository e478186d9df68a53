// The window zoom through the real window system, on a screen large enough
// for 3x: the first start fits the monitor, Ctrl + Plus / "=" / keypad plus
// and Ctrl + Minus / keypad minus resize the window around its centre, the
// zoomed window shows the 1x picture in blocks, clicks land on the control
// under the pointer, and the zoom is back after a restart.
#include <gtest/gtest.h>

#include "tests/e2e/tracker_session.h"
#include "tests/support/temp_dir.h"

namespace {

using ms = std::chrono::milliseconds;

constexpr char kLargeScreen[] = "2560x1600";

// Window places on the large screen: 640 x 475 centred, and the same centre
// (1280, 799.5) at 2x and 3x.
struct Place {
  int x, y, width, height;
};
constexpr Place kPlaces[] = {
    {}, {960, 562, 640, 475}, {640, 324, 1280, 950}, {320, 87, 1920, 1425}};

PixelBlock Enlarged(const PixelBlock& shot, int zoom) {
  PixelBlock out;
  out.width = shot.width * zoom;
  out.height = shot.height * zoom;
  out.argb.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.argb[static_cast<size_t>(y) * out.width + x] = shot.At(x / zoom, y / zoom);
  return out;
}

size_t Differences(const PixelBlock& a, const PixelBlock& b) {
  if (a.width != b.width || a.height != b.height) return a.argb.size() + b.argb.size();
  size_t n = 0;
  for (size_t i = 0; i < a.argb.size(); ++i) n += a.argb[i] != b.argb[i];
  return n;
}

// Waits until the window has the place of `zoom`; the place it ends at.
Place WaitForPlace(TrackerSession& tracker, int zoom) {
  const Place want = kPlaces[zoom];
  Place got{};
  auto end = std::chrono::steady_clock::now() + ms(3000);
  do {
    tracker.display().Geometry(tracker.window().id, got.x, got.y, got.width, got.height);
    if (got.x == want.x && got.y == want.y && got.width == want.width && got.height == want.height)
      break;
    TrackerSession::Sleep(ms(50));
  } while (std::chrono::steady_clock::now() < end);
  return got;
}

void ExpectPlace(TrackerSession& tracker, int zoom, const std::string& what) {
  const Place got = WaitForPlace(tracker, zoom), want = kPlaces[zoom];
  EXPECT_EQ(got.width, want.width) << what;
  EXPECT_EQ(got.height, want.height) << what;
  EXPECT_EQ(got.x, want.x) << what;
  EXPECT_EQ(got.y, want.y) << what;
}

// Screenshots until the window shows `at1x` enlarged; the pixels that differ.
size_t WaitForEnlarged(TrackerSession& tracker, const PixelBlock& at1x, int zoom,
                       const std::string& label) {
  const PixelBlock want = Enlarged(at1x, zoom);
  size_t differing = want.argb.size();
  auto end = std::chrono::steady_clock::now() + ms(4000);
  do {
    if (tracker.Shot(label)) differing = Differences(tracker.windowShot(), want);
    if (differing == 0) break;
    TrackerSession::Sleep(ms(100));
  } while (std::chrono::steady_clock::now() < end);
  return differing;
}

TEST(E2eZoom, KeysZoomAroundTheCentreShowingTheSamePictureAndTheZoomIsRemembered) {
  TempDir home;
  {
    TrackerSession tracker("zoom", false, kLargeScreen);
    tracker.SetHome(home.path());
    ASSERT_TRUE(tracker.Start());  // reads "Standby..." at any zoom
    ASSERT_TRUE(tracker.FocusTracker());
    ASSERT_EQ(tracker.display().screenWidth(), 2560);
    // First start: 1280 x 950 fits in 85 % of 2560 x 1600, 1920 x 1425 does not.
    ExpectPlace(tracker, 2, "first start");
    ASSERT_TRUE(tracker.Shot("first_start"));
    EXPECT_EQ(tracker.zoom(), 2);

    tracker.Keys({"ctrl+minus"});
    ExpectPlace(tracker, 1, "ctrl+minus");
    tracker.Sleep(ms(300));
    ASSERT_TRUE(tracker.Shot("1x"));
    ASSERT_EQ(tracker.zoom(), 1);
    const PixelBlock at1x = tracker.windowShot();
    EXPECT_EQ(tracker.Status(), "Standby...");

    tracker.Keys({"ctrl+plus"});
    ExpectPlace(tracker, 2, "ctrl+plus");
    EXPECT_EQ(WaitForEnlarged(tracker, at1x, 2, "2x"), 0u);
    tracker.Keys({"ctrl+equal"});
    ExpectPlace(tracker, 3, "ctrl+equal");
    EXPECT_EQ(WaitForEnlarged(tracker, at1x, 3, "3x"), 0u);

    // The plus half of the entry octave's spinner at (489..505, 362..374),
    // clicked in the middle of its screen pixel (497, 368); then its minus
    // half. The octave is no part of the song, so closing asks nothing.
    auto octave = [&] { return tracker.Text(385, 360, 7, kPanel); };
    tracker.Click(497 * 3 + 1, 368 * 3 + 1);
    EXPECT_EQ(tracker.WaitForText("octave_plus", " OCT:03", octave), " OCT:03");
    EXPECT_EQ(tracker.zoom(), 3);
    tracker.Click(481 * 3 + 1, 368 * 3 + 1);
    EXPECT_EQ(tracker.WaitForText("octave_minus", " OCT:02", octave), " OCT:02");

    tracker.Keys({"ctrl+KP_Subtract"});
    ExpectPlace(tracker, 2, "ctrl+KP_Subtract");
    tracker.Keys({"ctrl+minus"});
    ExpectPlace(tracker, 1, "back to 1x");
    EXPECT_EQ(WaitForEnlarged(tracker, at1x, 1, "1x_again"), 0u);
    tracker.Keys({"ctrl+minus"});  // stays at 1x
    tracker.Keys({"ctrl+KP_Add"});
    ExpectPlace(tracker, 2, "ctrl+KP_Add");
    EXPECT_EQ(TempDir::Read(home.File(".local/state/kvtr/state")),
              "kvtr settings\nlayout=DE\nzoom=2\n");

    tracker.display().SendCloseRequest(tracker.window().id);
    int status = -1;
    EXPECT_TRUE(tracker.process().Wait(ms(3000), &status));
    EXPECT_EQ(status, 0);
  }

  // The next run starts at the remembered zoom, showing the same screen.
  TrackerSession again("zoom_restart", false, kLargeScreen);
  again.SetHome(home.path());
  ASSERT_TRUE(again.Start());
  ExpectPlace(again, 2, "after a restart");
}

}  // namespace
