// The renderer in-process: tick arithmetic, the level of the generated
// waveforms through the real mix (headroom and loudness per volume digit),
// and that a render leaves the tracker's player and live audio device as
// they were.
#include "render/song_renderer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "audio/gxtk_audio.h"
#include "player/live_playback.h"
#include "player/sequencer.h"
#include "render/render_test_support.h"

using namespace render_test;

namespace {

std::vector<float> RenderAll(const RenderSettings& settings) {
  std::string error;
  std::unique_ptr<SongRenderer> renderer = SongRenderer::Create(settings, &error);
  EXPECT_NE(renderer, nullptr) << error;
  if (!renderer) return {};
  std::vector<float> samples(static_cast<size_t>(renderer->totalFrames()));
  size_t at = 0;
  while (int got = renderer->Render(samples.data() + at, 1000)) at += static_cast<size_t>(got);
  EXPECT_EQ(at, samples.size());
  return samples;
}

TEST(TickFrames, EveryTickIsWholeFramesAnd51TicksAreOneSecond) {
  for (int rate : {8000, 22050, 44100, 48000, 96000, 192000}) {
    const int64_t shortest = rate / kTicksPerSecond;
    for (int tick = 0; tick < 3 * kTicksPerSecond; ++tick) {
      const int64_t frames = FramesBeforeTick(tick + 1, rate) - FramesBeforeTick(tick, rate);
      ASSERT_TRUE(frames == shortest || frames == shortest + 1) << rate << " Hz, tick " << tick;
    }
    EXPECT_EQ(FramesBeforeTick(kTicksPerSecond, rate), rate);
    EXPECT_EQ(FramesBeforeTick(60 * kTicksPerSecond, rate), 60 * rate);
  }
  // At 44 100 Hz a tick is 864.705... frames: 864 or 865 by the carried fraction.
  EXPECT_EQ(FramesBeforeTick(1, 44100), 864);
  EXPECT_EQ(FramesBeforeTick(2, 44100), 1729);
  EXPECT_EQ(FramesBeforeTick(17, 44100), 14700);
}

TEST(OnePass, CountsRowsAsTheSequencerPlaysThem) {
  struct Case {
    const char* what;
    int positions;
    std::vector<std::pair<int, int>> ends;  // (cell index, voice) of "-" cells
    std::vector<int> order;
    int rows;
  };
  const Case cases[] = {
      {"length 0 plays nothing", 0, {}, {}, 0},
      {"one whole pattern", 1, {}, {}, 32},
      {"three whole patterns", 3, {}, {}, 96},
      {"an end in voice 3 at row 5", 1, {{5, 3}}, {}, 6},
      {"an end on row 31", 1, {{31, 2}}, {}, 32},
      {"the end of pattern 1 counts where pattern 1 is played", 3, {{32 + 9, 4}}, {0, 1, 1}, 52},
  };
  for (const Case& c : cases) {
    BlankSong(c.positions, 4);
    for (auto [at, voice] : c.ends) SetCell(noteTrack[voice], at, u'-');
    for (size_t p = 0; p < c.order.size(); ++p) orderList[p] = c.order[p];
    EXPECT_EQ(RowsInOnePass(), c.rows) << c.what;
  }
}

TEST(Render, RefusesASongThatPlaysNothing) {
  BlankSong(0, 4);
  std::string error;
  EXPECT_EQ(SongRenderer::Create(RenderSettings(), &error), nullptr);
  EXPECT_NE(error.find("empty"), std::string::npos) << error;
}

// One voice playing note C-3 at volume digit d with waveform pair WAV 1
// (the two-channel pulse), fading over 100 ticks; the whole pass.
std::vector<float> OneNote(int digit) {
  BlankSong(1, 4);
  SetInstrument(1, 1, 20, 10);
  PutNote(1, 0, u'y', 3, digit, 1);
  return RenderAll(RenderSettings());
}

TEST(Headroom, LoudnessRisesWithEveryVolumeDigit) {
  double previous = 0;
  std::printf("volume digit: RMS, peak of one voice (WAV 1, C-3, whole pass)\n");
  for (int digit = 1; digit <= 15; ++digit) {
    const std::vector<float> samples = OneNote(digit);
    const double rms = Rms(samples);
    std::printf("  %X: %.4f %.4f\n", digit, rms, Peak(samples));
    EXPECT_GT(rms, previous * 1.02) << "digit " << digit;
    EXPECT_LT(Peak(samples), 1.0f) << "one voice alone never reaches full scale, digit " << digit;
    previous = rms;
  }
}

TEST(Headroom, FourVoicesAtEightStayBelowFullScale) {
  // The true sum (no limiter) of four voices in unison, started together,
  // for every waveform; a wide PWM sweeps the pulse pairs through every
  // width, up to the narrowest, where a pair peaks.
  float loudest = 0;
  for (int wav = 1; wav <= 7; ++wav) {
    for (int pwm : {0, 255}) {
      BlankSong(1, 4);
      SetInstrument(1, wav, pwm, 255);
      for (int v = 1; v <= kVoices; ++v) PutNote(v, 0, u'y', 2, 8, 1);
      RenderSettings settings;
      settings.limiter = false;
      const float peak = Peak(RenderAll(settings));
      EXPECT_LT(peak, 1.0f) << "WAV " << wav << ", PWM " << pwm;
      EXPECT_GT(peak, 0.3f) << "WAV " << wav << ", PWM " << pwm << " is too quiet";
      loudest = std::max(loudest, peak);
    }
  }
  std::printf("peak of four voices at volume 8: %.4f\n", loudest);
}

TEST(Render, StemsAddUpToTheMix) {
  BlankSong(1, 3);
  SetInstrument(1, 1, 40, 6);
  SetInstrument(2, 4, 0, 3);
  SetInstrument(3, 7, 0, 2);
  PutNote(1, 0, u'y', 2, 0xc, 1);
  PutNote(2, 2, u'c', 3, 8, 2);
  PutNote(3, 5, u'b', 1, 6, 3);
  PutNote(4, 9, u'q', 2, 0xf, 1);
  const std::vector<float> mix = RenderAll(RenderSettings());
  std::vector<float> sum(mix.size(), 0.0f);
  for (int v = 1; v <= kVoices; ++v) {
    RenderSettings settings;
    settings.soloVoice = v;
    const std::vector<float> stem = RenderAll(settings);
    ASSERT_EQ(stem.size(), mix.size());
    EXPECT_GT(Peak(stem), 0.05f) << "voice " << v << " is silent in its stem";
    for (size_t i = 0; i < sum.size(); ++i) sum[i] += stem[i];
  }
  float worst = 0;
  for (size_t i = 0; i < mix.size(); ++i) worst = std::max(worst, std::fabs(mix[i] - sum[i]));
  EXPECT_LT(worst, 1e-5f);
}

TEST(Render, LeavesThePlayerAndTheLiveDeviceAsTheyWere) {
  std::unique_ptr<gxtkAudio> ownLive;  // closed at the end unless someone else's
  if (!audioDevice) ownLive = std::make_unique<gxtkAudio>();
  gxtkAudio* live = audioDevice;
  ASSERT_TRUE(live->HasContext());
  ALCcontext* current = alcGetCurrentContext();
  BlankSong(1, 4);
  SetInstrument(1, 3, 10, 5);
  PutNote(1, 0, u'y', 2, 8, 1);

  // The live player in the middle of something: a position, voice fields,
  // a muted voice and a note sounding on the live device.
  Player& player = LivePlayer();
  LoadLiveWaveforms();
  ASSERT_NE(player.waveforms.saw, nullptr);
  const Waveforms liveWaves = player.waveforms;
  player.tickCounter = 3;
  player.currentRow = 7;
  player.patternOffset = 64;
  player.songPosition = 2;
  player.voices[2].baseNote = 5;
  player.voices[2].voiceVolume = 0.75f;
  player.voiceEnable[3] = 0;
  live->StartChannel(player.waveforms.saw->sample, 1, 1);
  live->SetChannelGain(1, 0.3f);
  live->SetChannelPitch(1, 1.5f);

  const std::vector<float> samples = RenderAll(RenderSettings());
  EXPECT_GT(Peak(samples), 0.1f);

  EXPECT_EQ(audioDevice, live);
  EXPECT_EQ(alcGetCurrentContext(), current);
  EXPECT_EQ(player.waveforms.saw, liveWaves.saw);
  EXPECT_EQ(player.tickCounter, 3);
  EXPECT_EQ(player.currentRow, 7);
  EXPECT_EQ(player.patternOffset, 64);
  EXPECT_EQ(player.songPosition, 2);
  EXPECT_EQ(player.voices[2].baseNote, 5);
  EXPECT_EQ(player.voices[2].voiceVolume, 0.75f);
  EXPECT_EQ(player.voiceEnable[3], 0.0f);
  ALfloat gain = 0, pitch = 0;
  ALint state = 0;
  alGetSourcef(live->SourceOf(1), AL_GAIN, &gain);
  alGetSourcef(live->SourceOf(1), AL_PITCH, &pitch);
  alGetSourcei(live->SourceOf(1), AL_SOURCE_STATE, &state);
  EXPECT_EQ(gain, 0.3f);
  EXPECT_EQ(pitch, 1.5f);
  EXPECT_EQ(state, AL_PLAYING);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
  live->HaltChannel(1);
  ResetLivePlayer();
  FreeWaveforms(*live, player.waveforms);
}

TEST(Render, TheSameSongRendersTheSameSamplesEveryTime) {
  BlankSong(1, 2);
  SetInstrument(1, 2, 90, 4);
  PutNote(1, 0, u'y', 2, 9, 1);
  PutNote(2, 3, u'n', 2, 7, 1);
  const std::vector<float> first = RenderAll(RenderSettings());
  EXPECT_EQ(RenderAll(RenderSettings()), first);
}

}  // namespace
