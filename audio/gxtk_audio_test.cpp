/*
 * Drives a gxtkAudio through its channel and music calls and checks the outcome from outside, by
 * asking OpenAL about the source behind each channel. The fixture borrows its device from
 * TestAudioDevice, loads two short samples and halts the channels after each test. Sources, gains
 * and pitches can outlive a test, so the tests keep to channel numbers of their own. The last test
 * uses no fixture: it builds a device without a backend in a child process.
 */
#include "audio/gxtk_audio.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "audio/audio_test_support.h"
#include "audio/sound.h"
#include "audio/sound_quality.h"
#include "tests/support/temp_dir.h"

namespace {

// OpenAL writes nothing when a query fails, so the -1 survives and cannot pass for a gain or a
// pitch.
float SourceFloat(unsigned source, ALenum param) {
  ALfloat value = -1;
  alGetSourcef(source, param, &value);
  return value;
}

int SourceInt(unsigned source, ALenum param) {
  ALint value = -1;
  alGetSourcei(source, param, &value);
  return value;
}

class AudioDeviceTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests use the device and both
  // samples without checking them again.
  void SetUp() override {
    audio = TestAudioDevice();
    ASSERT_TRUE(audio->HasContext());
    loop = audio->CreateSample(FromLatin1(dir.Write("loop.wav", wav::SingleCycleWav())));
    other = audio->CreateSample(FromLatin1(dir.Write("other.wav", wav::SingleCycleWav())));
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(other, nullptr);
  }
  // Looping channels would otherwise play on into the next test.
  void TearDown() override {
    for (int c = 0; c < gxtkAudio::kChannels; ++c) audio->HaltChannel(c);
  }

  TempDir dir;
  // Borrowed from TestAudioDevice; the fixture never deletes it.
  gxtkAudio* audio = nullptr;
  gxtkSample* loop = nullptr;
  gxtkSample* other = nullptr;
};

TEST_F(AudioDeviceTest, MusicSourceExistsFromTheStartAndGainsAreNotClamped) {
  EXPECT_EQ(audioDevice, audio);
  const unsigned music = audio->SourceOf(gxtkAudio::kMusicChannel);
  ASSERT_NE(music, 0u);
  EXPECT_FLOAT_EQ(SourceFloat(music, AL_MAX_GAIN), gxtkAudio::kMaxSourceGain);

  audio->SetChannelGain(5, 1.875f);
  const unsigned source = audio->SourceOf(5);
  ASSERT_NE(source, 0u);
  // AL_GAIN reads back as it was set even where AL_MAX_GAIN limits what is heard, so the ceiling
  // is checked as well. OpenAL's default ceiling of 1 would cut 1.875 down to 1.
  EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 1.875f);
  EXPECT_FLOAT_EQ(SourceFloat(source, AL_MAX_GAIN), gxtkAudio::kMaxSourceGain);
}

TEST_F(AudioDeviceTest, StartRestartHoldContinueHalt) {
  // In the classic sound a channel keeps its one source (the others fade a
  // stopped wave out on a source of its own: channel_fade_test.cpp).
  SetSoundQuality(SoundQuality::kClassic);
  // Restores the default quality however the test ends, including an ASSERT that returns early.
  struct Back {
    ~Back() { SetSoundQuality(kDefaultSoundQuality); }
  } back;
  ASSERT_EQ(audio->StartChannel(loop, 3, 1), 0);
  const unsigned source = audio->SourceOf(3);
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
  EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_TRUE);
  EXPECT_EQ(SourceInt(source, AL_BUFFER), static_cast<int>(loop->buffer));
  EXPECT_EQ(audio->QueryChannel(3), 1);

  // Restarting a playing channel takes the new buffer and flags.
  ASSERT_EQ(audio->StartChannel(other, 3, 0), 0);
  // OpenAL refuses a new AL_BUFFER on a playing or paused source, so the match shows that the
  // restart stopped the source first.
  EXPECT_EQ(SourceInt(source, AL_BUFFER), static_cast<int>(other->buffer));
  EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_FALSE);
  // Looping again, because the one-shot sample would end by itself after about 15 ms and leave the
  // hold checks to timing.
  ASSERT_EQ(audio->StartChannel(loop, 3, 1), 0);

  audio->HoldChannel(3);
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PAUSED);
  // QueryChannel answers 0 for stopped, 1 for playing and 2 for held.
  EXPECT_EQ(audio->QueryChannel(3), 2);
  audio->ContinueChannel(3);
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
  EXPECT_EQ(audio->QueryChannel(3), 1);

  audio->HaltChannel(3);
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
  EXPECT_EQ(audio->QueryChannel(3), 0);
  audio->ContinueChannel(3);  // a stopped channel stays stopped
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
  EXPECT_EQ(audio->QueryChannel(3), 0);
}

TEST_F(AudioDeviceTest, AnEndedSampleIsNotPausedByHold) {
  ASSERT_EQ(audio->StartChannel(loop, 4, 0), 0);  // 64 frames: about 15 ms
  const unsigned source = audio->SourceOf(4);
  // The voices are mixed a tick at a time after each update, as the main
  // loop does.
  for (int i = 0; i < 100 && SourceInt(source, AL_SOURCE_STATE) != AL_STOPPED; ++i) {
    audio->RenderTick();
    // At most 100 rounds of 10 ms, so a source that never stops fails the assertion below after
    // about a second instead of hanging.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
  // ChannelOf shows the stored state, which still says playing although the source has stopped.
  // HoldChannel has to notice this and store 0; a 2 would make an ended sample look held.
  EXPECT_EQ(audio->ChannelOf(4)->state, 1);  // nothing looked yet
  audio->HoldChannel(4);
  EXPECT_EQ(audio->ChannelOf(4)->state, 0);
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
}

TEST_F(AudioDeviceTest, PitchKeepsThePreviousRateForRatesNotAboveZero) {
  audio->SetChannelPitch(6, 1.5f);
  const unsigned source = audio->SourceOf(6);
  // NaN fails every comparison: a test for rate <= 0 would let it through, while one for rate > 0
  // turns it away with the others.
  for (float rate : {0.0f, -1.0f, -0.0f, std::nanf("")}) {
    audio->SetChannelPitch(6, rate);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_PITCH), 1.5f) << rate;
  }
  // A low but positive rate still takes effect, so the refusals above are not a lower limit of 1.
  audio->SetChannelPitch(6, 0.25f);
  EXPECT_FLOAT_EQ(SourceFloat(source, AL_PITCH), 0.25f);
}

// Gain and pitch are set before the start, which must not put them back to defaults.
TEST_F(AudioDeviceTest, ValuesSetOnAStoppedChannelStayForTheNextStart) {
  audio->SetChannelGain(7, 0.5f);
  audio->SetChannelPitch(7, 2.0f);
  ASSERT_EQ(audio->StartChannel(loop, 7, 1), 0);
  EXPECT_FLOAT_EQ(SourceFloat(audio->SourceOf(7), AL_GAIN), 0.5f);
  EXPECT_FLOAT_EQ(SourceFloat(audio->SourceOf(7), AL_PITCH), 2.0f);
}

// Pan is an angle in radians. Both points fit x = sin(pan), z = -cos(pan): 0 gives (0, 0, -1),
// straight ahead of OpenAL's default listener, and a quarter turn gives x = 1, fully right.
TEST_F(AudioDeviceTest, PanPlacesTheSourceOnACircle) {
  ALfloat x, y, z;
  audio->SetChannelPan(9, 0.0f);
  alGetSource3f(audio->SourceOf(9), AL_POSITION, &x, &y, &z);
  EXPECT_FLOAT_EQ(x, 0.0f);
  EXPECT_FLOAT_EQ(y, 0.0f);
  EXPECT_FLOAT_EQ(z, -1.0f);
  audio->SetChannelPan(9, static_cast<float>(M_PI / 2));
  alGetSource3f(audio->SourceOf(9), AL_POSITION, &x, &y, &z);
  EXPECT_FLOAT_EQ(x, 1.0f);
  // The float nearest to a quarter turn has a cosine of about 4e-8 in size, not 0, so this needs a
  // tolerance rather than EXPECT_FLOAT_EQ.
  EXPECT_NEAR(z, 0.0f, 1e-6);
}

TEST_F(AudioDeviceTest, PauseAllAndUnpauseAllKeepChannelStates) {
  audio->StartChannel(loop, 10, 1);
  audio->StartChannel(loop, 11, 1);
  audio->HoldChannel(11);
  audio->PauseAll();
  EXPECT_EQ(SourceInt(audio->SourceOf(10), AL_SOURCE_STATE), AL_PAUSED);
  // Only the source is paused; the channel's state stays 1. That difference lets UnpauseAll tell
  // this channel from one held on its own, whose state is 2.
  EXPECT_EQ(audio->ChannelOf(10)->state, 1);
  audio->UnpauseAll();
  EXPECT_EQ(SourceInt(audio->SourceOf(10), AL_SOURCE_STATE), AL_PLAYING);
  // A channel held on its own stays held.
  EXPECT_EQ(SourceInt(audio->SourceOf(11), AL_SOURCE_STATE), AL_PAUSED);
  EXPECT_EQ(audio->ChannelOf(11)->state, 2);
}

TEST_F(AudioDeviceTest, OutOfSourcesAChannelBorrowsFromTheFirstIdleOne) {
  // Gives channel 12 a source without playing it, so at least one idle lender exists at or below
  // 12.
  audio->SetChannelGain(12, 1.0f);
  audio->StartChannel(loop, 13, 1);
  // Earlier tests may have left idle sources on lower channels; the first
  // idle one in channel order lends.
  int lender = -1;
  for (int c = 0; c < 32 && lender < 0; ++c) {
    if (audio->SourceOf(c) != 0 && audio->QueryChannel(c) == 0) lender = c;
  }
  ASSERT_GE(lender, 0);
  ASSERT_LE(lender, 12);
  const unsigned lent = audio->SourceOf(lender);

  std::vector<ALuint> hoard;  // every source the context has left
  // Takes sources until OpenAL refuses one; 10000 merely bounds the loop. OpenAL keeps an error
  // until it is read, so the first alGetError clears any old one that would end the loop too soon.
  for (int i = 0; i < 10000; ++i) {
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) break;
    hoard.push_back(s);
  }
  // Channel 20 must not have a source yet, or it would have no need to borrow. The loan moves the
  // source: the lender is left with 0, and the new gain lands on the same OpenAL name.
  audio->SetChannelGain(20, 0.75f);
  EXPECT_EQ(audio->SourceOf(20), lent);
  EXPECT_EQ(audio->SourceOf(lender), 0u);
  EXPECT_NE(audio->SourceOf(13), 0u);  // a playing channel never lends
  EXPECT_FLOAT_EQ(SourceFloat(lent, AL_GAIN), 0.75f);
  // Later tests share the context and would find no free sources without this.
  alDeleteSources(static_cast<ALsizei>(hoard.size()), hoard.data());
}

TEST_F(AudioDeviceTest, ReleasedBuffersAreDeletedOnceNoSourceHoldsThem) {
  gxtkSample* a = audio->CreateSample(FromLatin1(dir.File("loop.wav")));
  gxtkSample* b = audio->CreateSample(FromLatin1(dir.File("loop.wav")));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The names are kept here because ReleaseBuffer zeroes the sample's field and b is deleted.
  const unsigned playing = a->buffer;
  const unsigned idle = b->buffer;
  audio->StartChannel(a, 15, 1);
  a->ReleaseBuffer();
  delete b;
  EXPECT_EQ(a->buffer, 0u);
  // OpenAL will not delete a buffer that a source still holds, so the flush can remove only the
  // idle one and must keep the other for a later try.
  audio->StartChannel(loop, 16, 1);  // flushes
  EXPECT_TRUE(alIsBuffer(playing));  // still attached to channel 15's source
  EXPECT_FALSE(alIsBuffer(idle));
  audio->StartChannel(other, 15, 1);  // detaches it
  // Another start, after channel 15 has let go of the buffer, gives the flush its second chance.
  audio->StartChannel(loop, 16, 1);
  EXPECT_FALSE(alIsBuffer(playing));
}

TEST_F(AudioDeviceTest, MusicPlaysOnChannel32) {
  EXPECT_EQ(audio->StartMusic(FromLatin1(dir.File("missing.ogg")), 1), -1);
  ASSERT_EQ(
      audio->StartMusic(FromLatin1(KVTR_SOURCE_DIR "/audio/testdata/stereo_10000_frames.ogg"), 1),
      0);
  const unsigned music = audio->SourceOf(gxtkAudio::kMusicChannel);
  EXPECT_EQ(SourceInt(music, AL_SOURCE_STATE), AL_PLAYING);
  EXPECT_EQ(audio->QueryMusic(), 1);
  // The music calls work on the music channel: the gain is read back from its source, and
  // QueryMusic uses the same 0, 1 and 2 as QueryChannel.
  audio->SetMusicGain(0.5f);
  EXPECT_FLOAT_EQ(SourceFloat(music, AL_GAIN), 0.5f);
  audio->HoldMusic();
  EXPECT_EQ(audio->QueryMusic(), 2);
  audio->ContinueMusic();
  EXPECT_EQ(audio->QueryMusic(), 1);
  audio->HaltMusic();
  EXPECT_EQ(audio->QueryMusic(), 0);
}

TEST_F(AudioDeviceTest, SamplesLoadIntoBuffersOfTheFileFormat) {
  // Sizes are in bytes: 64 mono frames of 16 bits make 128, and 5 stereo frames of 8 bits make 10.
  // The byte 0x80 is silence in 8-bit WAV data, which is unsigned.
  struct {
    const char* name;
    std::string file;
    int bits, channels, frequency, size;
  } cases[] = {
      {"m16.wav", wav::SingleCycleWav(), 16, 1, 4186, 128},
      {"s8.wav", wav::Riff(wav::Fmt(1, 2, 8000, 8) + wav::Chunk("data", std::string(10, '\x80'))),
       8, 2, 8000, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c_Sound* sound = LoadSoundFile(FromLatin1(dir.Write(c.name, c.file)));
    ASSERT_NE(sound, nullptr);
    ALint value = 0;
    alGetBufferi(sound->sample->buffer, AL_BITS, &value);
    EXPECT_EQ(value, c.bits);
    alGetBufferi(sound->sample->buffer, AL_CHANNELS, &value);
    EXPECT_EQ(value, c.channels);
    alGetBufferi(sound->sample->buffer, AL_FREQUENCY, &value);
    EXPECT_EQ(value, c.frequency);
    alGetBufferi(sound->sample->buffer, AL_SIZE, &value);
    EXPECT_EQ(value, c.size);
  }
  EXPECT_EQ(LoadSoundFile(FromLatin1(dir.File("none.wav"))), nullptr);
  EXPECT_EQ(audio->CreateSample(FromLatin1(dir.Write("bad.wav", "RIFF"))), nullptr);
}

// kChannels itself is the first number past the end. A refused start reports -1, while the other
// calls return 0 as they do for a stopped channel.
TEST_F(AudioDeviceTest, InvalidChannelsAreIgnored) {
  for (int c : {-1, gxtkAudio::kChannels, 1000}) {
    EXPECT_EQ(audio->StartChannel(loop, c, 1), -1);
    EXPECT_EQ(audio->SetChannelGain(c, 1.0f), 0);
    EXPECT_EQ(audio->SetChannelPitch(c, 1.0f), 0);
    EXPECT_EQ(audio->HaltChannel(c), 0);
    EXPECT_EQ(audio->QueryChannel(c), 0);
    EXPECT_EQ(audio->SourceOf(c), 0u);
  }
}

// Runs in a child process of its own, since OpenAL Soft reads its backend
// choice once per process.
TEST(AudioDeviceWithoutBackend, PrintsOneLineAndStaysSilent) {
  // This style starts the test program afresh rather than only forking it, so the child inherits
  // no OpenAL state from earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A death test matches only stderr, so the captured stdout is printed there in brackets with the
  // results. A started of -2 would mean that no sample was made; the expected -1 shows that the
  // sample exists and the start was refused. The global audioDevice is set even when opening
  // fails.
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "kvtr-no-such-backend", 1);
        ::testing::internal::CaptureStdout();
        gxtkAudio audio;
        TempDir dir;
        gxtkSample* sample =
            audio.CreateSample(FromLatin1(dir.Write("s.wav", wav::SingleCycleWav())));
        const int started = sample ? audio.StartChannel(sample, 1, 1) : -2;
        audio.SetChannelGain(1, 1.0f);
        audio.SetChannelPitch(1, 2.0f);
        audio.HoldChannel(1);
        audio.HaltChannel(1);
        audio.PauseAll();
        audio.UnpauseAll();
        const int music = audio.StartMusic(FromLatin1(dir.File("s.wav")), 1);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        fprintf(stderr, "[%s] started=%d music=%d source=%u audioDevice=%d", printed.c_str(),
                started, music, audio.SourceOf(1), audioDevice == &audio);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "\\[OpenAl error: alcOpenDevice failed\n\\] started=-1 music=-1 source=0 audioDevice=1");
}

}  // namespace
