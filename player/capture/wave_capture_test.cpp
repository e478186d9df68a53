// Plays a note through a real OpenAL Soft device whose wave backend writes
// the mix to a file, and measures the file. OpenAL Soft reads its
// configuration once per process, so this test has an executable of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "audio/audio_test_support.h"
#include "player/player.h"
#include "song/song.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kRate = 44100;

long FileSize(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

// Waits as the main loop does: the device mixes one tick of the voices for
// the sound card every 1/51 s.
void Wait(int milliseconds) {
  using Clock = std::chrono::steady_clock;
  const auto tick = std::chrono::microseconds(1000000 / 51);
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (auto next = Clock::now(); next < end; next += tick) {
    std::this_thread::sleep_until(next);
    if (audioDevice) audioDevice->RenderTick();
  }
}

// The 16-bit mono samples after the "data" chunk header, up to the end of
// the file (the writer fills in the chunk size only when it closes).
std::vector<int16_t> Samples(const std::string& file, size_t& dataStart) {
  std::vector<int16_t> samples;
  const size_t at = file.find("data");
  if (at == std::string::npos) return samples;
  dataStart = at + 8;
  for (size_t i = dataStart; i + 1 < file.size(); i += 2) {
    samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(file[i]) |
                                           (static_cast<uint8_t>(file[i + 1]) << 8)));
  }
  return samples;
}

// Frequency from the rising zero crossings within [begin, end).
double Frequency(const std::vector<int16_t>& s, size_t begin, size_t end) {
  long first = -1, last = -1, count = 0;
  for (size_t i = begin + 1; i < end; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (first < 0) first = static_cast<long>(i);
      last = static_cast<long>(i);
      ++count;
    }
  }
  if (count < 2) return 0;
  return (count - 1) / (static_cast<double>(last - first) / kRate);
}

int Peak(const std::vector<int16_t>& s, size_t begin, size_t end) {
  int peak = 0;
  for (size_t i = begin; i < end; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  return peak;
}

TEST(WaveCapture, NoteQAtOctaveTwoSoundsAt130HzAndGainZeroIsSilent) {
  TempDir dir;
  const std::string out = dir.File("out.wav");
  const std::string conf = dir.Write("alsoft.conf",
                                     "[general]\n"
                                     "drivers = wave\n"
                                     "channels = mono\n"
                                     "sample-type = int16\n"
                                     "frequency = 44100\n"
                                     "resampler = point\n"
                                     "dither = false\n"
                                     "output-limiter = false\n"
                                     "[wave]\n"
                                     "file = " +
                                         out + "\n");
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);  // the environment outranks the file

  const std::unique_ptr<gxtkAudio> device = std::make_unique<gxtkAudio>();  // closed at the end
  gxtkAudio* audio = device.get();
  ASSERT_TRUE(audio->HasContext());
  ASSERT_EQ(audioDevice, audio);

  // A plain sine cycle as the triangle slot: WAV 4 plays it without partner.
  constexpr int kAmplitude = 12000;
  InitSongGlobals();
  Player player(audio);
  player.waveforms.tri =
      LoadSoundFile(FromLatin1(dir.Write("sine_64.wav", wav::SingleCycleWav(kAmplitude))));
  ASSERT_NE(player.waveforms.tri, nullptr);
  const int values[8] = {4, 0, 0, 0, 255, 0, 0, 0};
  for (int k = 0; k < 8; ++k) instrumentTable[3 * 8 + k] = values[k];

  PlayedSong song;
  song.Take();
  player.song = &song;
  player.ApplyRow(1, 12, 3, 8, 2);  // "q", instrument 3, volume "8", octave 2
  player.TickVoice(1);
  audio->SetChannelGain(1, 1.0f);
  Wait(700);
  const long loudFrom = FileSize(out);
  audio->SetChannelGain(1, 1.875f);
  Wait(700);
  const long silentFrom = FileSize(out);
  audio->SetChannelGain(1, 0.0f);
  Wait(700);
  EXPECT_EQ(audio->QueryChannel(1), 1);  // still playing, only silent

  size_t dataStart = 0;
  const std::vector<int16_t> s = Samples(TempDir::Read(out), dataStart);
  ASSERT_GT(s.size(), static_cast<size_t>(kRate));
  auto sampleAt = [&](long byte) {
    return static_cast<size_t>((byte - static_cast<long>(dataStart)) / 2);
  };
  const size_t margin = kRate / 6;

  size_t start = 0;
  while (start < s.size() && std::abs(s[start]) < 1000) ++start;
  const size_t loud = sampleAt(loudFrom), silent = sampleAt(silentFrom);
  ASSERT_LT(start + margin, loud);
  ASSERT_LT(silent + 2 * margin, s.size());

  // Rate 2.0 of a 64-frame cycle at 4186 Hz: 130.8 Hz.
  const double f = Frequency(s, start + margin / 4, loud);
  EXPECT_NEAR(f, 130.8125, 130.8125 * 0.01);
  const double g = Frequency(s, loud + margin, silent);
  EXPECT_NEAR(g, 130.8125, 130.8125 * 0.01);

  // Gain 1.0 plays the stored amplitude; 1.875 is louder, not clamped to 1.0.
  const int normal = Peak(s, start + margin / 4, loud);
  const int raised = Peak(s, loud + margin, silent);
  EXPECT_NEAR(normal, kAmplitude, kAmplitude * 0.02);
  EXPECT_NEAR(raised, kAmplitude * 1.875, kAmplitude * 1.875 * 0.02);

  std::printf("measured %.3f Hz at gain 1.0, %.3f Hz at gain 1.875; peaks %d and %d\n", f, g,
              normal, raised);

  // Gain 0: nothing but zeros once the change has reached the mix.
  EXPECT_EQ(Peak(s, silent + margin, s.size()), 0);
  FreeWaveforms(*audio, player.waveforms);
}

}  // namespace
