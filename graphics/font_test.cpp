/*
 * Tests loading, measuring and drawing of fonts with images written on the spot. The geometry
 * tests load a font and compare glyph boxes through BoxOf. The drawing tests select a font with
 * SetFont, draw inside a test frame and read the quads still waiting in the device, so they must
 * look before EndTestFrame; the colour test instead reads pixels after it. Most files live in a
 * temporary folder, but the tests of data paths need real files beside the executable, which
 * DataFolderFiles makes and removes.
 */
#include "graphics/font.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/graphics_test_support.h"
#include "graphics/image.h"
#include "tests/support/temp_dir.h"

namespace {

// A strip of count cells; in each cell only the first glyph pixel (inside
// the border when padded) is opaque white.
std::string WriteStripPng(const std::string& path, int cellWidth, int height, int count,
                          bool padded) {
  const int w = cellWidth * count;
  // Starts fully transparent, so whatever a test sees drawn comes from the one white pixel set per
  // cell.
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * height * 4, 0);
  const int border = padded ? 1 : 0;
  for (int i = 0; i < count; ++i) {
    // Row times width plus column, times 4 bytes per pixel. For padded cells 11 wide, cell 2 gets
    // its pixel at column 23 of row 1.
    unsigned char* p = &pixels[(static_cast<size_t>(border) * w + i * cellWidth + border) * 4];
    p[0] = p[1] = p[2] = p[3] = 255;
  }
  return WritePng(path, w, height, 4, pixels);
}

// Files in the data folder beside the test executable, removed afterwards.
// Only a folder of the test's own (never a link to the program's data).
class DataFolderFiles {
 public:
  DataFolderFiles() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink does not terminate the string, which is why one byte was held back above; a failed
    // call leaves an empty path.
    exe[n > 0 ? n : 0] = 0;
    const std::string path(exe);
    folder_ = path.substr(0, path.rfind('/')) + "/data";
    mkdir(folder_.c_str(), 0755);
    struct stat info {};
    // lstat does not follow links, so a link to a folder counts as unusable here even though mkdir
    // failed quietly on it.
    usable_ = lstat(folder_.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }
  bool usable() const { return usable_; }
  ~DataFolderFiles() {
    // Backwards, because Add records a folder before the file inside it and a folder can only be
    // removed once empty.
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) std::remove(it->c_str());
  }
  // Full path of name inside the data folder; its folders are made.
  std::string Add(const std::string& name) {
    std::string full = folder_ + "/" + name;
    struct stat info {};
    EXPECT_NE(lstat(full.c_str(), &info), 0) << full << " exists already";
    // Starts behind the slash after the data folder, so each slash found ends one parent folder of
    // the new file.
    for (size_t slash = folder_.size() + 1; (slash = full.find('/', slash)) != std::string::npos;
         ++slash) {
      const std::string dir = full.substr(0, slash);
      // Only folders made here are recorded; one that existed before is left in place by the
      // destructor.
      if (mkdir(dir.c_str(), 0755) == 0) files_.push_back(dir);
    }
    // Records the name without creating the file. The caller writes it, or leaves it absent for a
    // while as the default font test does.
    files_.push_back(full);
    return full;
  }

 private:
  std::string folder_;
  bool usable_ = false;
  std::vector<std::string> files_;
};

class FontTest : public GraphicsTest {
 protected:
  // The tracker's strip: 96 cells of 11 x 12 from code 32.
  c_Font* TrackerFont() {
    return LoadFont(FromLatin1(WriteStripPng(temp.File("pithfont.png"), 11, 12, 96, false)), false);
  }

  // x of the quads waiting in the batch.
  std::vector<float> PendingQuadX() {
    std::vector<float> xs;
    // Each quad has four vertices, and the first one carries its left x and top y.
    for (int i = 0; i < device->PendingVertexCount(); i += 4)
      xs.push_back(device->PendingVertex(i).x);
    return xs;
  }
  std::vector<float> PendingQuadY() {
    std::vector<float> ys;
    for (int i = 0; i < device->PendingVertexCount(); i += 4)
      ys.push_back(device->PendingVertex(i).y);
    return ys;
  }

  TempDir temp;
};

struct GlyphBox {
  int x, y, width, height, advance;
  bool operator==(const GlyphBox& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height && advance == o.advance;
  }
};

// Lets a failed comparison print the box in readable form.
std::ostream& operator<<(std::ostream& out, const GlyphBox& g) {
  return out << "(" << g.x << "," << g.y << " " << g.width << "x" << g.height << " +" << g.advance
             << ")";
}

GlyphBox BoxOf(c_Font* font, int code) {
  const c_Glyph* g = font->GlyphOf(code);
  // A missing glyph becomes a box of -1s, so the test reports a mismatch instead of reading
  // through null.
  if (!g) return {-1, -1, -1, -1, -1};
  return {g->x, g->y, g->width, g->height, g->advance};
}

// Code 65 is cell 33 of the strip, so its x is 33 * 11 = 363. Padding moves the rectangle in by
// one pixel and takes two off each dimension.
TEST_F(FontTest, StripGeometry) {
  struct Case {
    bool padded;
    int code;
    GlyphBox box;
    float lineHeight;
  };
  const Case cases[] = {
      {false, 32, {0, 0, 11, 12, 11}, 12},     {false, 65, {363, 0, 11, 12, 11}, 12},
      {false, 127, {1045, 0, 11, 12, 11}, 12}, {true, 65, {364, 1, 9, 10, 9}, 10},
      {true, 32, {1, 1, 9, 10, 9}, 10},
  };
  const String path = FromLatin1(WriteStripPng(temp.File("strip.png"), 11, 12, 96, false));
  for (const Case& c : cases) {
    c_Font* font = LoadFont(path, c.padded);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(BoxOf(font, c.code), c.box) << "code " << c.code << (c.padded ? " padded" : "");
    EXPECT_EQ(font->lineHeight, c.lineHeight);
    EXPECT_EQ(font->glyphs.size(), 96u);
    // 31 and 128 lie just outside the 96 codes from 32 to 127.
    EXPECT_EQ(font->GlyphOf(31), nullptr);
    EXPECT_EQ(font->GlyphOf(128), nullptr);
    EXPECT_EQ(font->firstChar, 32);
    EXPECT_EQ(font->pageCount, 1);
  }
  c_Font* font = LoadFont(path, false);
  EXPECT_EQ(font->TextWidth(u"Status:"), 77.0f);
  // The accented letter and the tab have no glyph and add nothing: 2 * 11 = 22.
  EXPECT_EQ(font->TextWidth(u"A\u00e9\tB"), 22.0f);
}

TEST_F(FontTest, StripAndGridLoadersRefuseImpossibleLayouts) {
  const String narrow = FromLatin1(WriteSolidPng(temp.File("narrow.png"), 95, 12, 0, 0, 0));
  EXPECT_EQ(LoadFont(narrow, false), nullptr);  // fewer pixels than cells
  EXPECT_EQ(LoadFont(narrow, 32, 0, false), nullptr);
  // A cell width of 0 must be refused before it is used as a divisor.
  EXPECT_EQ(LoadFont(narrow, 0, 8, 0, 0, 8, 8, 32, 4), nullptr);
  // One pixel wider than the image, so not even one column fits.
  EXPECT_EQ(LoadFont(narrow, 96, 8, 0, 0, 8, 8, 32, 4), nullptr);
  EXPECT_EQ(LoadFont(FromLatin1(temp.File("missing.png")), true), nullptr);
}

TEST_F(FontTest, GridGeometry) {
  const String path = FromLatin1(WriteSolidPng(temp.File("grid.png"), 34, 20, 0, 0, 0));
  c_Font* font = LoadFont(path, 10, 9, 1, 2, 7, 6, 65, 8);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(BoxOf(font, 65), (GlyphBox{1, 2, 7, 6, 7}));
  EXPECT_EQ(BoxOf(font, 67), (GlyphBox{21, 2, 7, 6, 7}));
  EXPECT_EQ(BoxOf(font, 68), (GlyphBox{1, 11, 7, 6, 7}));  // three columns fit in 34 pixels
  EXPECT_EQ(font->lineHeight, 6.0f);
  EXPECT_EQ(font->glyphs.size(), 8u);
}

TEST_F(FontTest, DescriptionFileBuildsPagesAndGlyphs) {
  WriteStripPng(temp.File("small_0.png"), 4, 4, 4, false);
  const std::string text =
      "info face=\"Small\" size=8\r\n"
      "common lineHeight=14 base=10 scaleW=16 scaleH=4 pages=2\r\n"
      "page id=0 file=\"small_0.png\"\r\n"
      "page id=1 file=\"missing_1.png\"\r\n"
      "chars count=4\r\n"
      "char id=65 x=4 y=0 width=3 height=4 xoffset=1 yoffset=2 xadvance=5 page=0\r\n"
      "char id=65 x=8 y=0 width=3 height=4 xoffset=0 yoffset=0 xadvance=9 page=0\r\n"
      "char id=66 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=7 page=1\r\n"
      "   char id=67 x=12 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=4 page=0   \r\n";
  temp.Write("small.txt", text);
  // The path has no extension: the loader has to add ".txt" and look for the page images in the
  // same folder.
  c_Font* font = LoadFont(FromLatin1(temp.File("small")));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->pageCount, 2);
  EXPECT_EQ(font->firstChar, -1);
  EXPECT_EQ(font->lineHeight, 14.0f);
  ASSERT_EQ(font->pages.size(), 2u);
  ASSERT_NE(font->pages[0], nullptr);
  EXPECT_EQ(font->pages[0]->Width(), 16);
  // A page that fails to load keeps its slot as null, so page numbers still match.
  EXPECT_EQ(font->pages[1], nullptr);
  EXPECT_EQ(font->glyphs.size(), 3u);
  EXPECT_EQ(BoxOf(font, 65), (GlyphBox{4, 0, 3, 4, 5}));  // the first line for 65 wins
  EXPECT_EQ(font->GlyphOf(65)->xOffset, 1);
  EXPECT_EQ(font->GlyphOf(65)->yOffset, 2);
  EXPECT_EQ(font->GlyphOf(66)->page, 1);

  // B's page has no image: it is not drawn, but the pen moves as TextWidth counts.
  SetFont(font);
  BeginTestFrame();
  DrawText(u"ABC", 100, 50);
  // A is drawn at 100 plus its offset 1, then the pen moves 5 to 105. B adds 7 without a quad,
  // which puts C at 112.
  EXPECT_EQ(PendingQuadX(), (std::vector<float>{101, 112}));
  EXPECT_EQ(PendingQuadY(), (std::vector<float>{52, 50}));
  // The left edge of A's rectangle, x = 4, scaled to a texture coordinate.
  EXPECT_EQ(device->PendingVertex(0).u, 4 * font->pages[0]->surface->uScale);
  EXPECT_EQ(font->TextWidth(u"ABC"), 16.0f);
  EndTestFrame();
}

TEST_F(FontTest, DescriptionFileMissingGivesAnEmptyFont) {
  c_Font* font = LoadFont(FromLatin1(temp.File("nothing")));
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->pages.empty());
  EXPECT_TRUE(font->glyphs.empty());
  EXPECT_EQ(font->pageCount, 0);
  EXPECT_EQ(font->lineHeight, 0.0f);
}

// Relative paths resolve to the data folder, for the description as well as for the page image
// named in it.
TEST_F(FontTest, DescriptionPathsAreDataPaths) {
  DataFolderFiles data;
  if (!data.usable()) GTEST_SKIP() << "the data folder beside the tests is not their own";
  WriteStripPng(data.Add("fonts/small_0.png"), 4, 4, 2, false);
  const std::string text =
      "common lineHeight=4 pages=1\n"
      "page id=0 file=\"small_0.png\"\n"
      "char id=33 x=4 y=0 width=4 height=4 xadvance=4 page=0\n";
  FILE* file = std::fopen(data.Add("fonts/small.txt").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);

  // With or without the extension, the same file is read.
  for (const char16_t* path : {u"fonts/small", u"fonts/small.txt"}) {
    c_Font* font = LoadFont(path);
    ASSERT_EQ(font->pages.size(), 1u) << EncodeUtf8(path);
    ASSERT_NE(font->pages[0], nullptr) << EncodeUtf8(path);
    EXPECT_EQ(font->pages[0]->Width(), 8);
    EXPECT_EQ(BoxOf(font, 33), (GlyphBox{4, 0, 4, 4, 4}));
  }
}

TEST_F(FontTest, DefaultFontIsLoadedOnceFromTheDataFolder) {
  DataFolderFiles data;
  if (!data.usable()) GTEST_SKIP() << "the data folder beside the tests is not their own";
  const std::string fontFile = data.Add("pith_font.png");

  // No file: no current font, and text draws nothing.
  SetFont(nullptr);
  // No font was found, and the failure must not stick: the same calls succeed below once the file
  // is there.
  EXPECT_EQ(GetFont(), nullptr);
  BeginTestFrame();
  DrawText(u"ABC", 0, 0);
  EXPECT_EQ(device->PendingVertexCount(), 0);
  EndTestFrame();

  WriteStripPng(fontFile, 10, 12, 96, true);
  SetFont(nullptr);
  c_Font* defaultFont = GetFont();
  ASSERT_NE(defaultFont, nullptr);
  // The image is 960 wide, so cells are 10; 33 * 10 + 1 = 331 and a width of 8 show that the
  // default font is read as padded.
  EXPECT_EQ(BoxOf(defaultFont, 65), (GlyphBox{331, 1, 8, 10, 8}));
  EXPECT_EQ(defaultFont->lineHeight, 10.0f);

  c_Font* other = TrackerFont();
  SetFont(other);
  EXPECT_EQ(GetFont(), other);
  SetFont(nullptr);
  // The same pointer as before, so going back to the default does not load it again.
  EXPECT_EQ(GetFont(), defaultFont);
}

TEST_F(FontTest, SingleLineAlignment) {
  SetFont(TrackerFont());
  BeginTestFrame();
  struct Case {
    float xalign, yalign;
    float firstX, y;
  };
  // "AB" is 22 wide and 12 high. Alignment takes that share of the size off the position: x = 10 -
  // 0.5 * 22 = -1 and y = 20 - 0.5 * 12 = 14.
  const Case cases[] = {
      {0, 0, 10, 20}, {0.5f, 0, -1, 20}, {1, 0, -12, 20}, {0, 1, 10, 8}, {0.5f, 0.5f, -1, 14},
  };
  for (const Case& c : cases) {
    DrawText(u"AB", 10, 20, c.xalign, c.yalign);
    EXPECT_EQ(PendingQuadX(), (std::vector<float>{c.firstX, c.firstX + 11}))
        << c.xalign << "," << c.yalign;
    EXPECT_EQ(PendingQuadY(), (std::vector<float>{c.y, c.y}));
    // Leaves no quads waiting, so the next case sees only its own two.
    device->Clear(0, 0, 0);
  }
  EndTestFrame();
}

TEST_F(FontTest, SeveralLinesAlignAsABlock) {
  SetFont(TrackerFont());
  BeginTestFrame();
  DrawText(std::vector<String>{u"A", u"BBB", u"CC"}, 50, 100, 1, 1);
  // Three lines of 12 make a block of 36, whose bottom sits at 100: the lines start at 64, 76 and
  // 88.
  EXPECT_EQ(PendingQuadY(), (std::vector<float>{64, 76, 76, 76, 88, 88}));
  // Each line is aligned by its own width, not by the widest: A starts at 50 - 11 = 39, BBB at 50
  // - 33 = 17.
  EXPECT_EQ(PendingQuadX(), (std::vector<float>{39, 17, 28, 39, 28, 39}));
  device->Clear(0, 0, 0);

  DrawText(std::vector<String>{u"A", u"BB"}, 50, 100, 0.5f, 0.5f);
  EXPECT_EQ(PendingQuadY(), (std::vector<float>{88, 100, 100}));
  // Half of 11 is 5.5, and the resulting 44.5 ends up as 44: lines start on whole pixels.
  EXPECT_EQ(PendingQuadX(), (std::vector<float>{44, 39, 50}));
  EndTestFrame();
}

TEST_F(FontTest, CodeUnitsWithoutGlyphsAreSkipped) {
  SetFont(TrackerFont());
  BeginTestFrame();
  DrawText(u"A\u00e9\tB\u4e00", 0, 0);
  // B follows A directly at 11; the skipped codes leave no gap.
  EXPECT_EQ(PendingQuadX(), (std::vector<float>{0, 11}));
  EndTestFrame();
}

TEST_F(FontTest, RectangleBetweenTextsClosesTheTextBatch) {
  SetFont(TrackerFont());
  BeginTestFrame();
  const long before = device->drawCallCount;
  DrawText(u"Status:", 0, 0);
  DrawText(u"POS CHN1", 0, 12);
  // Both texts are still waiting in one batch, so nothing has been drawn yet.
  EXPECT_EQ(device->drawCallCount, before);
  DrawRect(0, 30, 10, 10);
  DrawText(u"More", 0, 40);
  EndTestFrame();
  // One call each for the two joined texts, the rectangle and the last text.
  EXPECT_EQ(device->drawCallCount, before + 3);
}

TEST_F(FontTest, GlyphsAreTintedByTheCurrentColour) {
  SetFont(TrackerFont());
  BeginTestFrame();
  ClearScreen(0, 0, 0);
  SetColor(148, 144, 164);
  DrawText(u"AB", 10, 20);
  EndTestFrame();
  // The white pixel times the current colour gives exactly that colour; B's pixel is one advance
  // of 11 further right.
  EXPECT_EQ(PixelAt(10, 20), Argb(148, 144, 164));
  EXPECT_EQ(PixelAt(21, 20), Argb(148, 144, 164));
  // The neighbours are transparent in the strip, so the cleared black shows through.
  EXPECT_EQ(PixelAt(11, 20), Argb(0, 0, 0));
  EXPECT_EQ(PixelAt(10, 21), Argb(0, 0, 0));
}

}  // namespace
