// The state text of the remembered settings: what is read, what is refused.
#include "ui/remembered_settings.h"

#include <gtest/gtest.h>

namespace {

// Runs a table of state texts through ParseSettings and compares every field except follow. Rows
// with a problem expect an empty layout and zoom 0 even when a good line came first, as in "zoom
// 5", where layout=US precedes the bad line: a refused text contributes nothing.
TEST(RememberedSettings, ReadingTheStateText) {
  const struct {
    const char* what;
    const char* text;
    const char16_t* layout;
    int zoom;
    const char16_t* problem;
  } cases[] = {
      {"no file yet", "", u"", 0, u""},
      {"both", "kvtr settings\nlayout=US\nzoom=2\n", u"US", 2, u""},
      {"Windows line ends, no last one", "kvtr settings\r\nlayout=DE\r\nzoom=4", u"DE", 4, u""},
      {"names of a later version", "kvtr settings\nzoom=1\ncolour=7\n", u"", 1, u""},
      {"empty lines", "kvtr settings\n\nlayout=US\n\n", u"US", 0, u""},
      {"the position layout", "kvtr settings\nlayout=KEY\n", u"KEY", 0, u""},
      {"the last of two wins", "kvtr settings\nzoom=1\nzoom=3\n", u"", 3, u""},
      {"first line only", "kvtr settings", u"", 0, u""},
      {"another text", "hello\nlayout=US\n", u"", 0, u"not a settings text"},
      {"no first line", "layout=US\n", u"", 0, u"not a settings text"},
      {"bytes", "\x01\xff\xfe", u"", 0, u"not a settings text"},
      {"unknown layout", "kvtr settings\nlayout=XX\n", u"", 0, u"unknown layout \"XX\""},
      {"lower-case layout", "kvtr settings\nlayout=us\n", u"", 0, u"unknown layout \"us\""},
      {"zoom 0", "kvtr settings\nzoom=0\n", u"", 0, u"zoom \"0\" is not 1 to 4"},
      {"zoom 5", "kvtr settings\nlayout=US\nzoom=5\n", u"", 0, u"zoom \"5\" is not 1 to 4"},
      {"zoom 12", "kvtr settings\nzoom=12\n", u"", 0, u"zoom \"12\" is not 1 to 4"},
      {"zoom in words", "kvtr settings\nzoom=two\n", u"", 0, u"zoom \"two\" is not 1 to 4"},
      {"no value", "kvtr settings\nzoom=\n", u"", 0, u"zoom \"\" is not 1 to 4"},
      {"a line without =", "kvtr settings\nlayout US\n", u"", 0, u"unreadable line \"layout US\""},
      {"a sound setting", "kvtr settings\nsound=chip\n", u"", 0, u""},
      {"unknown sound", "kvtr settings\nsound=loud\n", u"", 0, u"unknown sound \"loud\""},
      {"upper-case sound", "kvtr settings\nsound=Clean\n", u"", 0, u"unknown sound \"Clean\""},
      {"a long damaged line is cut short",
       "kvtr settings\n0123456789012345678901234567890123456789tail\n", u"", 0,
       u"unreadable line \"0123456789012345678901234567890123456789...\""},
  };
  for (const auto& c : cases) {
    // Latin-1 gives one character per byte, so the row "bytes" reaches the parser as three
    // characters and fails on the first line like other foreign text.
    ParsedSettings parsed = ParseSettings(FromLatin1(c.text));
    EXPECT_EQ(parsed.layout, c.layout) << c.what;
    // The table has no sound column; the expectation comes from the text itself. Only the row with
    // sound=chip expects a name, while sound=loud and sound=Clean expect "" because they are
    // refused.
    EXPECT_EQ(parsed.sound,
              std::string(c.text).find("sound=chip") != std::string::npos ? u"chip" : u"")
        << c.what;
    EXPECT_EQ(parsed.zoom, c.zoom) << c.what;
    EXPECT_EQ(parsed.problem, c.problem) << c.what;
  }
}

// Pins the exact text FormatSettings writes, then reads it back, so a change to only one of the
// two functions shows up here.
TEST(RememberedSettings, WrittenTextReadsBack) {
  EXPECT_EQ(FormatSettings(u"US", 3), u"kvtr settings\nlayout=US\nzoom=3\n");
  EXPECT_EQ(FormatSettings(u"DE", 0), u"kvtr settings\nlayout=DE\n");  // no zoom chosen yet
  // Zoom 0 belongs to the round trip: no line is written for it, and the parser's start value 0
  // comes back.
  for (int zoom = 0; zoom <= 4; ++zoom) {
    ParsedSettings parsed = ParseSettings(FormatSettings(u"US", zoom));
    EXPECT_EQ(parsed.layout, u"US");
    EXPECT_EQ(parsed.zoom, zoom);
    EXPECT_EQ(parsed.problem, u"");
  }
  // Each name must also be one ParseSoundQuality accepts, otherwise the text is refused and sound
  // comes back empty.
  for (const char16_t* sound : {u"clean", u"chip", u"classic"}) {
    const String text = FormatSettings(u"KEY", 2, sound);
    EXPECT_EQ(text, u"kvtr settings\nlayout=KEY\nzoom=2\nsound=" + String(sound) + u"\n");
    EXPECT_EQ(ParseSettings(text).sound, sound);
  }
}

}  // namespace
