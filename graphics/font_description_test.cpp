/*
 * Checks the description parser on literal strings, without files or images. The path and value
 * tests run tables of inputs through the small helpers, while the parse tests pass whole texts to
 * ParseFontDescription and look at the page slots and glyph records. Several expectations pin down
 * lenient results for malformed input, so a stricter parser would fail here.
 */
#include "graphics/font_description.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(FontDescriptionPaths, TextFileAndFolder) {
  struct Case {
    const char16_t* path;
    const char16_t* textFile;
    const char16_t* folder;
  };
  const Case cases[] = {
      {u"fonts/small", u"fonts/small.txt", u"fonts/"},
      {u"fonts/small.txt", u"fonts/small.txt", u"fonts/"},
      {u"FONTS/SMALL.TXT", u"FONTS/SMALL.TXT", u"FONTS/"},
      {u".txt", u".txt.txt", u""},
      {u"a.txt.fnt", u"a.txt.fnt", u""},
      {u"tamarind://data/f/x", u"tamarind://data/f/x.txt", u"tamarind://data/f/"},
      {u"a//b", u"a//b.txt", u"a//"},
      {u"", u".txt", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FontDescriptionTextPath(c.path), c.textFile) << EncodeUtf8(c.path);
    EXPECT_EQ(FontDescriptionFolder(c.path), c.folder) << EncodeUtf8(c.path);
  }
}

// The last two rows mark the cut after 63 code units: 62 zeros and an 8 fill it, so the 9 that
// follows is dropped and the value is 8.
TEST(FontDescriptionValues, SignDigitsAndLimits) {
  struct Case {
    String piece;
    int value;
  };
  const Case cases[] = {
      {u"x=12", 12},
      {u"x= -5 ", -5},
      {u"x=+7", 7},
      {u"x=abc", 0},
      {u"x=12=3", 12},
      {u"x=4px", 4},
      {u"x=", 0},
      {u"x", 0},
      {u"x=99999999999", INT_MAX},
      {u"x=-99999999999", INT_MIN},
      {u"x=-2147483648", INT_MIN},
      {u"x=" + String(63, u'0') + u"9", 0},  // only 63 code units take part
      {u"x=" + String(62, u'0') + u"89", 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FontDescriptionValue(c.piece), c.value) << EncodeUtf8(c.piece);
}

TEST(FontDescriptionParse, LinesRecordsAndPageSlots) {
  const FontDescription d = ParseFontDescription(
      u"info face=x\n"
      u"padding=1,1,1,1\n"
      u"\n"
      u"  common lineHeight=12 base=9 pages=2  \n"
      u"page id=0 file=\"a b.png\"\n"  // split at spaces: the name is cut
      u"page id=1 file=\t\"two.png\"\t\n"
      u"page id=2 file=\"three.png\"\n"  // no third slot
      u"chars count=2\n"
      u"char id=65   x=1 y=2 width=3 height=4 xoffset=-1 yoffset=5 xadvance=6 page=1 chnl=15\n"
      u"char id=65 x=9\n"
      u"kerning first=65 second=66 amount=-1\n");
  EXPECT_EQ(d.pageCount, 2);
  EXPECT_EQ(d.lineHeight, 12.0f);
  ASSERT_EQ(d.pageFiles.size(), 2u);
  EXPECT_EQ(d.pageFiles[0], u"");  // "\"a" loses its first and last characters
  // Tabs do not split a line; they stay in the piece and are trimmed off before the quotes are
  // looked for.
  EXPECT_EQ(d.pageFiles[1], u"two.png");
  ASSERT_EQ(d.glyphs.size(), 2u);
  const FontGlyphRecord& g = d.glyphs[0];
  EXPECT_EQ(g.id, 65);
  // The run of spaces before "x=1" gives empty pieces, which must not disturb the fields around
  // them.
  EXPECT_EQ(g.x, 1);
  EXPECT_EQ(g.y, 2);
  EXPECT_EQ(g.width, 3);
  EXPECT_EQ(g.height, 4);
  EXPECT_EQ(g.xOffset, -1);
  EXPECT_EQ(g.yOffset, 5);
  EXPECT_EQ(g.advance, 6);
  EXPECT_EQ(g.page, 1);
  // The parser keeps both records for 65. Dropping the second is left to the font, and fields the
  // line does not name stay 0.
  EXPECT_EQ(d.glyphs[1].x, 9);
  EXPECT_EQ(d.glyphs[1].width, 0);
}

TEST(FontDescriptionParse, LineEndings) {
  // CR LF pairs when they give two or more lines, otherwise LF.
  EXPECT_EQ(ParseFontDescription(u"char id=1\r\nchar id=2\r\n").glyphs.size(), 2u);
  EXPECT_EQ(ParseFontDescription(u"char id=1\nchar id=2").glyphs.size(), 2u);
  // A lone CR ends no line, so this is one "char" line with the pieces "id=1\rchar" and "id=2",
  // hence one glyph.
  EXPECT_EQ(ParseFontDescription(u"char id=1\rchar id=2").glyphs.size(), 1u);
  // Mixed: CR LF wins, so the lone LF stays inside a line (and is just a piece).
  EXPECT_EQ(ParseFontDescription(u"char id=1\nchar id=2\r\nchar id=3").glyphs.size(), 2u);
}

TEST(FontDescriptionParse, PageCountsThatMakeNoSlots) {
  // Files count over the whole text; a later "pages=" empties the slots.
  FontDescription d =
      ParseFontDescription(u"common pages=1\npage file=a.png\ncommon pages=2\npage file=b.png\n");
  EXPECT_EQ(d.pageCount, 2);
  // a.png took number 0 and was cleared by the second "pages="; b.png is number 1, which leaves
  // slot 0 empty.
  EXPECT_EQ(d.pageFiles, (std::vector<String>{u"", u"b.png"}));

  d = ParseFontDescription(u"page file=a.png\n");
  EXPECT_EQ(d.pageCount, 0);
  EXPECT_TRUE(d.pageFiles.empty());

  d = ParseFontDescription(u"common pages=-3\npage file=a.png\n");
  EXPECT_EQ(d.pageCount, -3);
  // The count is reported as written, but a negative one gives no slots.
  EXPECT_TRUE(d.pageFiles.empty());

  d = ParseFontDescription(u"common pages=2000000000\npage file=a.png\n");
  // The list is as long as the files found, not as the count claims.
  EXPECT_EQ(d.pageFiles, (std::vector<String>{u"a.png"}));
}

}  // namespace
