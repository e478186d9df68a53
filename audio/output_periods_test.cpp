// The short output periods are asked for only where the user has chosen
// none: a configuration that sets period_size or periods anywhere OpenAL
// Soft reads, or an ALSOFT_CONF of the user's, is left to rule.
#include "audio/output_periods.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// A key counts in whichever section it stands and with spaces or tabs around it, but not on a line
// commented out with #, nor when it is only the start of a longer name such as period_size_hint.
TEST(ShortOutputPeriods, ReadsWhetherAConfigurationSetsPeriods) {
  struct Case {
    const char* text;
    bool sets;
  } cases[] = {
      {"", false},
      {"#period_size = 1024\n## periods:\n#periods = 3\n", false},
      {"[general]\nperiod_size = 512\n", true},
      {"[pulse]\n  periods=4\n", true},
      {"[general]\nfrequency = 48000\nperiod_size_hint = 3\n", false},
      {"[general]\r\n\tperiod_size\t= 2048\r\n", true},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortOutputPeriods::SetsPeriods(c.text), c.sets) << c.text;
}

// HOME and the XDG folders pointed at a temporary folder for each case,
// with ALSOFT_CONF unset; everything put back afterwards.
class ShortOutputPeriodsEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      // The value is copied into a string at once, because the setenv calls below may invalidate
      // the pointer getenv returned.
      const char* value = std::getenv(name);
      saved_[name] = value ? value : "";
      // Kept apart from the text because saved_ holds "" both for an unset variable and for an
      // empty one; TearDown needs the difference to choose between setenv and unsetenv.
      hadValue_[name] = value != nullptr;
    }
    setenv("HOME", home_.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", home_.File("config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", home_.File("xdg").c_str(), 1);
    unsetenv("ALSOFT_CONF");
  }
  void TearDown() override {
    for (const char* name : kNames) {
      if (hadValue_[name]) {
        setenv(name, saved_[name].c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }
  // Gives "" for an unset variable as well as an empty one, so a test that must tell them apart
  // calls getenv itself.
  static std::string Conf() {
    const char* conf = std::getenv("ALSOFT_CONF");
    return conf ? conf : "";
  }

  static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                                           "ALSOFT_CONF"};
  TempDir home_;
  std::map<std::string, std::string> saved_;
  std::map<std::string, bool> hadValue_;
};

TEST_F(ShortOutputPeriodsEnvironment, AsksOnlyForTheLibrarysStartAndCleansUp) {
  // Declared outside the block so that the path outlives `periods`: the checks after the block run
  // once its destructor has unset the variable and removed the file.
  std::string file;
  {
    ShortOutputPeriods periods;
    ASSERT_TRUE(periods.asked()) << "no user setting, yet nothing asked";
    file = Conf();
    ASSERT_FALSE(file.empty());
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("period_size = 256"), std::string::npos) << text;
    EXPECT_NE(text.find("periods = 3"), std::string::npos) << text;
  }
  EXPECT_EQ(std::getenv("ALSOFT_CONF"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ShortOutputPeriodsEnvironment, LeavesTheUsersChoiceAlone) {
  std::filesystem::create_directories(home_.File("config"));
  std::filesystem::create_directories(home_.File("xdg"));
  const std::string userFiles[] = {home_.File(".alsoftrc"), home_.File("config/alsoft.conf"),
                                   home_.File("xdg/alsoft.conf")};
  // Each file is removed before the next is written, so every location has to be found on its own.
  for (const std::string& path : userFiles) {
    SCOPED_TRACE(path);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // constructor below looks for it.
    std::ofstream(path) << "[general]\nperiods = 4\n";
    ShortOutputPeriods periods;
    EXPECT_FALSE(periods.asked());
    EXPECT_EQ(Conf(), "");
    std::filesystem::remove(path);
  }
  // The variable alone decides here: the user files are gone by now and the path names no real
  // file, yet nothing may be asked and the value must survive the destructor.
  setenv("ALSOFT_CONF", "/nonexistent/alsoft.conf", 1);
  {
    ShortOutputPeriods periods;
    EXPECT_FALSE(periods.asked());
  }
  EXPECT_EQ(Conf(), "/nonexistent/alsoft.conf");
}

}  // namespace
