/*
 * Checks the loading of the seven waveforms in two ways: generated files with distinct sample
 * rates show that each name lands in its own slot and that freeing clears the slots, and the real
 * data files must load as 16-bit mono. OpenAL buffer queries supply the values.
 */
#include <unistd.h>

#include <climits>
#include <string>

#include "player/player_test_support.h"

namespace {

std::string ExecutableFolder() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  const std::string exe(path, static_cast<size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

int Frequency(const c_Sound* sound) {
  ALint value = 0;
  alGetBufferi(sound->sample->buffer, AL_FREQUENCY, &value);
  return value;
}

TEST(Waveforms, LoadByDataNameIntoTheirSlotsInOrder) {
  gxtkAudio* device = TestAudioDevice();
  // Data names resolve to <executable folder>/data/; lend it a folder of
  // seven files told apart by their sample rates.
  const std::string link = ExecutableFolder() + "/data";
  // An existing data folder is left alone, since the link needs that name.
  if (access(link.c_str(), F_OK) == 0) GTEST_SKIP() << link << " exists already";
  TempDir dir;
  const char* names[] = {"ramp_64.wav", "ramp_b_64.wav", "ramp_c_64.wav", "saw_64.wav",
                         "fx2b.wav",    "tri_64.wav",    "hnoise.wav"};
  for (int i = 0; i < 7; ++i) {
    const int16_t frames[2] = {100, -100};
    // File i gets rate 1000 * (i + 1), so ramp reads back 1000 and hnoise 7000.
    dir.Write(names[i], wav::Riff(wav::Fmt(1, 1, 1000 * (i + 1), 16) +
                                  wav::Chunk("data", wav::Pcm16(frames, 2))));
  }
  ASSERT_EQ(symlink(dir.path().c_str(), link.c_str()), 0);
  Waveforms waveforms = LoadWaveforms(*device);
  // Removed before the assertions, which could leave the test early and keep the link behind.
  unlink(link.c_str());

  const c_Sound* slots[] = {waveforms.ramp, waveforms.rampB, waveforms.rampC, waveforms.saw,
                            waveforms.fx2b, waveforms.tri,   waveforms.noise};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_NE(slots[i], nullptr);
    EXPECT_EQ(Frequency(slots[i]), 1000 * (i + 1));
  }
  FreeWaveforms(*device, waveforms);
  EXPECT_EQ(waveforms.ramp, nullptr);
  EXPECT_EQ(waveforms.noise, nullptr);
}

TEST(Waveforms, ShippedFilesLoadAsMono16BitSamples) {
  TestAudioDevice();
  for (const char* name : {"ramp_64.wav", "ramp_b_64.wav", "ramp_c_64.wav", "saw_64.wav",
                           "fx2b.wav", "tri_64.wav", "hnoise.wav"}) {
    SCOPED_TRACE(name);
    c_Sound* sound = LoadSoundFile(FromLatin1(std::string(KVTR_DATA_DIR) + "/" + name));
    // A null would be dereferenced below, so this ends the test.
    ASSERT_NE(sound, nullptr);
    ALint bits = 0, channels = 0, size = 0;
    alGetBufferi(sound->sample->buffer, AL_BITS, &bits);
    alGetBufferi(sound->sample->buffer, AL_CHANNELS, &channels);
    alGetBufferi(sound->sample->buffer, AL_SIZE, &size);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(channels, 1);
    EXPECT_GT(size, 0);
  }
}

}  // namespace
