// Rows of text that scrolled up: the check that a part of a frame repeats
// the last frame's pixels from lower down, on recordings, and the device
// moving those pixels on the real GL context, against frames drawn at once.
#include "graphics/frame_scroll.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "graphics/frame_recording.h"
#include "graphics/recording_test_support.h"
#include "graphics/scene_test_support.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr int kLine = 12;

// A frame in the pattern's shape: a clear, a black panel, a separator, a
// cursor on line 1 and lines 1..20 of glyph quads showing rows top.. on.
struct Rows {
  int top = 0;
  bool clear = true;
  float panelTop = 10;  // the panel spans y = panelTop..300
  float panelLeft = 2;  // and x = panelLeft..300
  float cursorX = 50;   // the cursor's left side
  int brightRow = -1;   // a row whose glyphs are drawn grey
  bool scissorInside = false;
};

void Record(gxtkFrameRecording& r, const Rows& f) {
  BeginTestRecording(r);
  if (f.clear) r.AddClear(86, 60, 106);
  AddTestQuad(r, f.panelLeft, f.panelTop, 300 - f.panelLeft, 300 - f.panelTop, kBlack);
  AddTestQuad(r, 200, 10, 2, 300, 0xFF6A3C56u);
  AddTestQuad(r, f.cursorX, kLine, 11, kLine, 0xFF57208Fu);
  if (f.scissorInside) {
    const int box[4] = {0, 475 - 120, 640, 60};
    r.AddScissor(true, box);
  }
  // One glyph per row, placed by the row's number so rows differ.
  std::vector<gxtkVertex> glyphs;
  for (int line = 1; line <= 20; ++line) {
    const int row = f.top + line - 1;
    const float x = 10 + 11.0f * (row % 7), y = static_cast<float>(kLine * line);
    const uint32_t c = row == f.brightRow ? 0xFF808080u : kWhite;
    glyphs.push_back({x, y, 0, 0, c});
    glyphs.push_back({x + 11, y, 1, 0, c});
    glyphs.push_back({x + 11, y + kLine, 1, 1, c});
    glyphs.push_back({x, y + kLine, 0, 1, c});
  }
  r.AddBatch(gxtkGraphics::kQuads, nullptr, 0, glyphs.data(), static_cast<int>(glyphs.size()));
}

bool Repeats(const Rows& before, const Rows& after, const gxtkRect& area, int dy) {
  gxtkFrameRecording a, b;
  Record(a, before);
  Record(b, after);
  a.index().Build(a);
  b.index().Build(b);
  return ScrollRepeatsPixels(a, a.index(), b, b.index(), area, dy);
}

// Lines 3..17 of the frame after, which came from lines 4..18 (one row) or
// 5..19 (two rows) of the frame before.
const gxtkRect kMiddle{0, 3 * kLine, 208, 18 * kLine};

TEST(FrameScroll, HoldsOnlyWherePixelsRepeat) {
  Rows before;
  Rows oneOn = before;
  oneOn.top = 1;
  Rows twoOn = before;
  twoOn.top = 2;
  struct Case {
    const char* what;
    Rows after;
    gxtkRect area;
    int dy;
    bool repeats;
  };
  Rows changedRow = oneOn;
  changedRow.brightRow = 10;
  Rows panelLower = oneOn;
  panelLower.panelTop = 40;
  Rows panelNarrower = oneOn;
  panelNarrower.panelLeft = 4;
  Rows scissored = oneOn;
  scissored.scissorInside = true;
  const Case cases[] = {
      {"one row on", oneOn, kMiddle, kLine, true},
      {"two rows on", twoOn, kMiddle, 2 * kLine, true},
      {"the wrong distance", twoOn, kMiddle, kLine, false},
      {"not moved at all", oneOn, kMiddle, 0, false},
      {"a row that changed colour", changedRow, kMiddle, kLine, false},
      {"the cursor, which stays, inside the area",
       oneOn,
       {0, kLine, 208, 18 * kLine},
       kLine,
       false},
      {"a panel that starts inside the area", panelLower, kMiddle, kLine, false},
      {"a panel with another left side", panelNarrower, kMiddle, kLine, false},
      {"a scissor box cutting into the area", scissored, kMiddle, kLine, false},
      {"a source below the screen", oneOn, {0, 400, 208, 470}, kLine, false},
      {"an empty area", oneOn, {0, 50, 0, 80}, kLine, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Repeats(before, c.after, c.area, c.dy), c.repeats) << c.what;

  // Without a clear the pixels keep whatever the frame before the last one
  // left there, which did not move: only a clear or an opaque rectangle over
  // the whole area may come first.
  Rows withoutClear = before;
  withoutClear.clear = false;
  Rows withoutClearOn = oneOn;
  withoutClearOn.clear = false;
  EXPECT_FALSE(Repeats(withoutClear, withoutClearOn, kMiddle, kLine));
  EXPECT_TRUE(Repeats(withoutClear, withoutClearOn, {2, 3 * kLine, 200, 18 * kLine}, kLine))
      << "the panel paints over the whole area first";
}

// The device moving pixels inside its kept screen.
class ScrollingRowsTest : public SceneTest {
 protected:
  void TearDown() override {
    device->SetSkipUnchangedFrames(false);
    device->AllowRetainedScreens(true, true);
    SceneTest::TearDown();
  }

  // moved: the lines the rows moved up since the last frame (down when
  // negative); 0 draws without a hint.
  void DrawRows(int top, int moved) {
    BeginTestFrame();
    ClearScreen(86, 60, 106);
    SetColor(0, 0, 0);
    DrawRect(2, 14, 380, 385);
    SetColor(200, 60, 60);
    DrawRect(40, 12, 11, 12);  // a cursor on the first line, which stays
    SetFont(font);
    for (int line = 1; line <= 32; ++line) {
      const int row = top + line - 1;
      SetColor(row % 4 == 0 ? 114 : 148, 144, 164);
      DrawText(FromLatin1(std::to_string(row) + ": C-3 0" + std::to_string(row % 10)), 0,
               kLine * line);
    }
    // The rows from line 3 to line 31 move; a cursor on lines 1 and 2 stays.
    if (moved > 0) HintScroll(0, 3 * kLine, 304, (29 - moved) * kLine, moved * kLine);
    if (moved < 0) HintScroll(0, (3 - moved) * kLine, 304, (29 + moved) * kLine, moved * kLine);
    EndTestFrame();
  }

  std::vector<int> Screen() {
    std::vector<int> pixels(640 * 475);
    device->ReadPixels(pixels, 0, 0, 640, 475, 0, 640);
    return pixels;
  }
};

TEST_F(ScrollingRowsTest, MovedRowsEqualRowsDrawnAtOnce) {
  // Forward by one line and by several, and back.
  const int tops[] = {0, 1, 2, 5, 3, 4};
  std::vector<std::vector<int>> expected;
  for (int top : tops) {
    DrawRows(top, 0);
    expected.push_back(Screen());
  }
  struct Kind {
    const char* what;
    bool backBuffer, framebufferObject, blits;
  };
  const Kind kinds[] = {{"back buffer", true, false, true},
                        {"framebuffer object", false, true, true},
                        {"back buffer, pixels copied without blits", true, false, false}};
  for (const Kind& kind : kinds) {
    device->SetSkipUnchangedFrames(true);
    device->AllowRetainedScreens(kind.backBuffer, kind.framebufferObject, kind.blits);
    const long scrolledBefore = device->scrolledFrameCount;
    for (size_t i = 0; i < std::size(tops); ++i) {
      DrawRows(tops[i], i == 0 ? 0 : tops[i] - tops[i - 1]);
      EXPECT_EQ(Screen(), expected[i]) << kind.what << ", rows from " << tops[i];
    }
    // The first frame is drawn whole; each later one moved its rows.
    EXPECT_EQ(device->scrolledFrameCount - scrolledBefore, 5) << kind.what;
    device->SetSkipUnchangedFrames(false);
  }
}

}  // namespace
