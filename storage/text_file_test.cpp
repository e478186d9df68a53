/*
 * Tests the text decoder on its own, then whole-file loading and the state file on real files, and
 * last the choice of the state file's path. The decoder cases are a table of raw bytes and
 * expected 16-bit units. The file test is one long sequence in which the steps build on each
 * other: the state file is missing, written, emptied, replaced by a folder and finally cut short
 * by a size limit.
 */
#include "storage/text_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "storage/paths.h"
#include "storage/text_decoder.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

String U(std::initializer_list<int> units) {
  String text;
  for (int u : units) text.push_back(static_cast<char16_t>(u));
  return text;
}

TEST(TextDecoder, EncodingsAndFallbacks) {
  struct {
    const char* name;
    std::string bytes;
    String text;
  } rows[] = {
      {"empty", "", u""},
      {"FE FF alone", "\xFE\xFF", u""},
      {"FF FE alone", "\xFF\xFE", u""},
      {"UTF-16 BE", std::string("\xFE\xFF\x00\x48\x20\xAC", 6), U({0x48, 0x20AC})},
      {"UTF-16 LE", std::string("\xFF\xFE\x48\x00\xAC\x20", 6), U({0x48, 0x20AC})},
      {"odd UTF-16 loses its last byte", std::string("\xFE\xFF\x00\x48\x00", 5), u"H"},
      {"UTF-8", "H\xC3\xA9", U({0x48, 0xE9})},
      {"UTF-8 three bytes", "\xE2\x82\xAC", U({0x20AC})},
      {"UTF-8 with mark", "\xEF\xBB\xBFH\xC3\xA9", U({0x48, 0xE9})},
      {"mark alone", "\xEF\xBB\xBF", u""},
      {"overlong accepted", "\xC0\x80\xC1\xBF", U({0, 0x7F})},
      {"surrogate units", "\xED\xA0\xBD", U({0xD83D})},
      {"Latin-1", "H\xE9!", U({0x48, 0xE9, 0x21})},
      {"mark then invalid", "\xEF\xBB\xBF\xE9x", U({0xE9, 0x78})},
      {"four-byte sequence", "a\xF0\x9F\x98\x80", U({0x61, 0xF0, 0x9F, 0x98, 0x80})},
      {"stray continuation", "\x80", U({0x80})},
      {"cut off at the end", "a\xE2\x82", U({0x61, 0xE2, 0x82})},
      {"wrong continuation", "\xC3\x41", U({0xC3, 0x41})},
      {"zero bytes kept", std::string("a\0b", 3), U({0x61, 0, 0x62})},
  };
  // C3 A9 decodes to 3 * 64 + 41 = 233, which is 0xE9. One bad sequence changes the reading of the
  // whole text, not just of that spot: "a" followed by a four-byte sequence gives five units, one
  // per byte. A UTF-8 mark is dropped before that fallback, so it does not show up there.
  for (auto& r : rows) EXPECT_EQ(DecodeText(r.bytes), r.text) << r.name;
}

TEST(TextDecoder, EveryUnitSurvivesTheUtf8Encoder) {
  String all;
  // The range includes the surrogates, and 0xDBFF stands right before 0xDC00. An encoder that
  // joined them into a four-byte sequence would fail here, because the decoder rejects those and
  // would read everything byte by byte.
  for (int u = 0; u <= 0xFFFF; ++u)
    if (u != 0xFEFF) all.push_back(static_cast<char16_t>(u));
  EXPECT_EQ(DecodeText(EncodeUtf8(all)), all);
  EXPECT_EQ(DecodeText(EncodeUtf8(u"\uFEFFab")), u"ab");  // taken as a mark
}

TEST(TextFile, WholeFilesThroughPathsAndTheStateFile) {
  TempDir dir;
  // Longer than the reader's 4096-byte block, so it takes three reads: 4096, 4096 and 1810 bytes.
  // The last two bytes form one character, hence 10001 units from 10002 bytes.
  std::string big(10000, 'x');
  big += "\xC3\xA9";
  dir.Write("data/fonts/desc.txt", big);
  SetExecutablePathForTesting(FromLatin1(dir.path() + "/kvtr"));
  String text = LoadText(u"fonts/desc.txt");
  EXPECT_EQ(text.size(), 10001u);
  EXPECT_EQ(text.back(), 0xE9);
  EXPECT_EQ(LoadTextFile(FromLatin1(dir.File("data/fonts/desc.txt"))), text);
  EXPECT_EQ(LoadText(u"missing.txt"), u"");
  EXPECT_EQ(LoadTextFile(u"tamarind://nowhere/x"), u"");
  SetExecutablePathForTesting(String());

  ScopedEnv stateHome("XDG_STATE_HOME", dir.File("state"));
  const std::string stateFile = dir.File("state/kvtr/state");
  ASSERT_EQ(StateFilePath(), stateFile);
  EXPECT_EQ(LoadStateText(), u"");
  EXPECT_EQ(SaveStateText(U({0xE9})), 0);  // makes the missing folders
  EXPECT_EQ(TempDir::Read(stateFile), "\xC3\xA9");
  // The mode comes from the mkdir in the save, so the folder has to be created by that call and
  // not by the test.
  EXPECT_EQ(std::filesystem::status(dir.File("state/kvtr")).permissions(),
            std::filesystem::perms::owner_all);
  EXPECT_EQ(LoadStateText(), U({0xE9}));
  // Saving an empty text truncates the file, so nothing of the earlier content is left.
  EXPECT_EQ(SaveStateText(u""), 0);
  EXPECT_EQ(LoadStateText(), u"");
  std::filesystem::remove(stateFile);
  std::filesystem::create_directory(stateFile);  // a folder in the way
  EXPECT_EQ(SaveStateText(u"x"), -1);
  // Even where a folder can be opened for reading, no bytes come out of it, so the result is ""
  // either way.
  EXPECT_EQ(LoadStateText(), u"");

  // A full disk: the bytes wait in the C library's buffer until the close,
  // and the failure there still counts as a short write.
  std::filesystem::remove_all(stateFile);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  // By default this signal ends the process when a write passes the limit; ignored, the write
  // fails with an error instead.
  sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saved;
  // Lowers only the soft limit, since a process without privileges could not raise the hard one
  // again. Four of the ten bytes fit.
  tiny.rlim_cur = 4;
  setrlimit(RLIMIT_FSIZE, &tiny);
  // Kept in a variable so that the limit and the signal handler are restored before the check,
  // which may itself need to write.
  int result = SaveStateText(u"0123456789");
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(result, -2);
}

// The state file lives in the user's state folder; a relative
// XDG_STATE_HOME is ignored, and with no home at all it falls back to the
// working directory.
TEST(TextFile, StateFileLocation) {
  const struct {
    std::optional<std::string> stateHome, home;
    const char* path;
  } cases[] = {
      {"/xdg/state", "/home/ann", "/xdg/state/kvtr/state"},
      {std::nullopt, "/home/ann", "/home/ann/.local/state/kvtr/state"},
      {"", "/home/ann", "/home/ann/.local/state/kvtr/state"},
      {"relative/state", "/home/ann", "/home/ann/.local/state/kvtr/state"},
      {std::nullopt, std::nullopt, "./.tamarindstate"},
      {std::nullopt, "", "./.tamarindstate"},
  };
  // Only the path is computed here; no file or folder at these places is touched.
  for (const auto& c : cases) {
    ScopedEnv stateHome("XDG_STATE_HOME", c.stateHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(StateFilePath(), c.path)
        << c.stateHome.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

}  // namespace
