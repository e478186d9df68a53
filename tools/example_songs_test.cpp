// The example songs made by kvtr_make_examples (build/data/examples/): each
// is a song file that the tracker's loader takes whole and that saves back
// to the same bytes, and `kvtr render` makes it into sound that is not
// silent on every voice it uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "render/render_test_support.h"
#include "song/song.h"
#include "song/song_text.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const char* const kExamples[] = {"chip_loop.dat", "slow_glide.dat", "instrument_tour.dat"};

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class ExampleSong : public ::testing::TestWithParam<const char*> {
 protected:
  std::string Path() const { return std::string(KVTR_DATA_DIR) + "/examples/" + GetParam(); }
};

TEST_P(ExampleSong, LoadsWholeAndSavesBackToTheSameBytes) {
  const std::string bytes = Bytes(Path());
  ASSERT_FALSE(bytes.empty()) << Path();
  const String text = DecodeUtf8(bytes);
  EXPECT_EQ(SongTextProblem(text), "");
  InitSongGlobals();
  BuildBlankSong();
  ASSERT_TRUE(LoadSongFromText(text));
  EXPECT_EQ(EncodeUtf8(BuildSongText()), bytes);

  // A short song that uses every voice, with described instruments.
  EXPECT_GE(songLengthRows, 32);
  EXPECT_LE(songLengthRows, 4 * 32);
  for (int i = 1; i <= 15; ++i) {
    const int wav = instrumentTable[i * kInstrumentFields + kWavField];
    if (wav == 0) continue;
    EXPECT_NE(instrumentDescriptions[i].find_first_not_of(u' '), String::npos)
        << "instrument " << i << " has no description";
  }
}

// Rendered with the real program: sound in every second of the song.
TEST_P(ExampleSong, RendersToSoundThatIsNotSilent) {
  TempDir temp;
  const std::string wav = temp.File("song.wav");
  ChildProcess render({KVTR_BINARY, "render", Path(), "-o", wav},
                      {"DISPLAY=", "ALSOFT_DRIVERS=", "ALSOFT_CONF=/nonexistent"});
  render.CloseInput();
  ASSERT_EQ(render.Wait(120.0), 0) << render.err();
  render_test::AudioFile audio;
  ASSERT_TRUE(render_test::ReadAudioFile(wav, &audio));
  ASSERT_GT(audio.rate, 0);
  const size_t frames = audio.samples.size() / audio.channels;
  EXPECT_GE(frames, static_cast<size_t>(audio.rate) * 3) << "shorter than three seconds";
  const size_t second = static_cast<size_t>(audio.rate) * audio.channels;
  for (size_t start = 0; start + second <= audio.samples.size(); start += second) {
    float peak = 0;
    for (size_t i = start; i < start + second; ++i)
      peak = std::max(peak, std::abs(audio.samples[i]));
    EXPECT_GT(peak, 0.05f) << "silent in second " << start / second;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleSong, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = fs::path(info.param).stem().string();
                           name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                           return name;
                         });

}  // namespace
