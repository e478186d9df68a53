#include "storage/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace {

TEST(MakeDataPath, BareNamesBecomeDataPaths) {
  struct {
    const char16_t* in;
    const char16_t* out;
  } rows[] = {
      {u"button1.png", u"tamarind://data/button1.png"},
      {u"songs/a", u"tamarind://data/songs/a"},
      {u"dir/x:/a.png", u"tamarind://data/dir/x:/a.png"},
      {u"C:a.png", u"tamarind://data/C:a.png"},
      {u"", u"tamarind://data/"},
      {u"./a.png", u"./a.png"},
      {u"/a.png", u"/a.png"},
      {u"tamarind://data/a.png", u"tamarind://data/a.png"},
      {u"C:/a.png", u"C:/a.png"},
  };
  for (auto r : rows) EXPECT_EQ(MakeDataPath(r.in), r.out) << EncodeUtf8(r.in);
}

class ResolvePathTest : public ::testing::Test {
 protected:
  void TearDown() override { SetExecutablePathForTesting(String()); }
};

TEST_F(ResolvePathTest, VirtualFoldersBesideTheExecutable) {
  SetExecutablePathForTesting(u"C:\\Apps\\Kv\\kv.exe");
  struct {
    const char16_t* in;
    const char16_t* out;
  } rows[] = {
      {u"tamarind://data/songs/tune", u"C:/Apps/Kv/data/songs/tune"},
      {u"tamarind://internal/x", u"C:/Apps/Kv/internal/x"},
      {u"tamarind://external/a/b", u"C:/Apps/Kv/external/a/b"},
      {u"tamarind://bogus/x", u""},
      {u"tamarind:x", u""},
      {u"Tamarind://data/x", u"Tamarind://data/x"},
      {u"tamarind://Data/x", u""},
      {u"relative/file", u"relative/file"},
      {u"/abs/file", u"/abs/file"},
  };
  for (auto r : rows) EXPECT_EQ(ResolvePath(r.in), r.out) << EncodeUtf8(r.in);
  EXPECT_EQ(OpenNativeFile(u"tamarind://bogus/x", "rb"), nullptr);
}

TEST_F(ResolvePathTest, RunningExecutableFolderAndNativeOpen) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  std::string exe(self, n);
  EXPECT_EQ(AppDirectory(), FromLatin1(exe.substr(0, exe.rfind('/'))));

  TempDir dir;
  dir.Write("data/hello.txt", "hi");
  SetExecutablePathForTesting(FromLatin1(dir.path() + "/kvtr"));
  FILE* file = OpenNativeFile(u"tamarind://data/hello.txt", "rb");
  ASSERT_NE(file, nullptr);
  char got[3] = {};
  EXPECT_EQ(std::fread(got, 1, 2, file), 2u);
  EXPECT_STREQ(got, "hi");
  std::fclose(file);
  EXPECT_EQ(OpenNativeFile(u"tamarind://data/missing", "rb"), nullptr);
}

}  // namespace
