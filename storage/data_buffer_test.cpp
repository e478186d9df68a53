/*
 * Checks the two encoders byte by byte, the clipping of writes at the buffer's end, and the
 * ownership rules of blocks loaded from files. Text and array writes are read back through Stored.
 * File tests work in a temporary folder that stands in for the program's own.
 */
#include "storage/data_buffer.h"

#include <gtest/gtest.h>

#include "storage/paths.h"
#include "tests/support/temp_dir.h"

namespace {

// The caller gives the count because bytes of a new block that were never written are
// uninitialised.
std::string Stored(const c_DataBuffer& buffer, int count) {
  return std::string(reinterpret_cast<const char*>(buffer.data), count);
}

TEST(DataBuffer, PokeTextEncodings) {
  struct {
    String text;
    const char16_t* encoding;
    std::string bytes;
  } rows[] = {
      {u"A\u00E9", u"utf8", "A\xC3\xA9"},
      {u"A\u00E9", u"ascii", "A\xE9"},
      {u"\u0100", u"utf8", "\xC4\x80"},
      {u"\u0800", u"utf8", "\xE0\xA0\x80"},
      {u"\uFFFF", u"utf8", "\xEF\xBF\xBF"},
      {String(1, char16_t(0xD83D)) + char16_t(0xDE00), u"utf8", "\xED\xA0\xBD\xED\xB8\x80"},
      {u"\u0141x", u"ascii", "\x41x"},
      {String(1, u'\0'), u"utf8", std::string(1, '\0')},
  };
  for (auto& r : rows) {
    c_DataBuffer buffer(8);
    EXPECT_EQ(buffer.PokeText(0, r.text, r.encoding), static_cast<int>(r.bytes.size()));
    EXPECT_EQ(Stored(buffer, r.bytes.size()), r.bytes) << EncodeUtf8(r.encoding);
  }
}

TEST(DataBuffer, PokeStoresOnlyWhatFits) {
  c_DataBuffer buffer(4);
  // Gives all four bytes known values, so that later checks can see which ones changed.
  buffer.PokeText(0, u"....", u"ascii");
  EXPECT_EQ(buffer.PokeText(3, u"\u0800", u"utf8"), 3);
  EXPECT_EQ(Stored(buffer, 4), "...\xE0");
  // Address 4 equals the length, so nothing is stored, but the full size still comes back.
  EXPECT_EQ(buffer.PokeText(4, u"ab", u"ascii"), 2);
  EXPECT_EQ(buffer.PokeText(-2, u"ab", u"ascii"), 2);
  EXPECT_EQ(Stored(buffer, 4), "...\xE0");

  buffer.PokeByteArray(1, {0x141, 0x42, 0x43, 0x44, 0x45}, 1, 9);
  EXPECT_EQ(Stored(buffer, 4), ".BCD");
  // Offset 1 leaves a single value in the array, so only address 0 changes although four were
  // asked for.
  buffer.PokeByteArray(0, {0x31, 0x32}, 1, 4);
  EXPECT_EQ(Stored(buffer, 4), "2BCD");
  buffer.PokeByteArray(0, {0x31}, 3, 1);
  buffer.PokeByteArray(-1, {0x31, 0x32}, 0, 2);
  EXPECT_EQ(Stored(buffer, 4), "2BCD");
}

TEST(DataBuffer, BlocksAndFiles) {
  KoDataBuffer buffer;
  EXPECT_TRUE(buffer.AllocateBytes(5));
  EXPECT_EQ(buffer.length, 5);
  EXPECT_FALSE(buffer.AllocateBytes(5));
  buffer.ReleaseBytes();
  EXPECT_EQ(buffer.data, nullptr);

  TempDir dir;
  // The explicit size 3 is needed because the data starts with a zero byte, which would end a C
  // string.
  dir.Write("data/sample.bin", std::string("\x00\x01\xFF", 3));
  SetExecutablePathForTesting(FromLatin1(dir.path() + "/kvtr"));
  EXPECT_TRUE(buffer.LoadFromFile(u"tamarind://data/sample.bin"));
  EXPECT_EQ(buffer.length, 3);
  EXPECT_EQ(buffer.data[2], 0xFF);
  EXPECT_FALSE(buffer.LoadFromFile(u"tamarind://data/sample.bin"));
  KoDataBuffer other;
  EXPECT_FALSE(other.LoadFromFile(u"tamarind://data/missing"));
  EXPECT_FALSE(other.LoadFromFile(FromLatin1(dir.path())));  // a folder
  // Starts at -1 so that the 0 below proves the call set it.
  int length = -1;
  unsigned char* empty = LoadFileData(FromLatin1(dir.Write("empty", "")), length);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(length, 0);
  std::free(empty);
  SetExecutablePathForTesting(String());
}

TEST(DataBufferDeathTest, UnknownEncodingIsARuntimeError) {
  EXPECT_EXIT(
      {
        std::freopen("/dev/null", "r", stdin);
        c_DataBuffer buffer(4);
        buffer.PokeText(0, u"a", u"UTF8");
      },
      ::testing::ExitedWithCode(255), "");
}

}  // namespace
