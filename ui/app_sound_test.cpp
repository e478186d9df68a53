// The sound setting in the tracker: Ctrl + Alt + Q steps it with its status
// text, the help page shows it, the state file keeps it, and the notes
// started after a step play the setting's table through its resampler.
#include <AL/al.h>
#include <AL/alext.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/sound_quality.h"
#include "player/live_playback.h"
#include "player/voice.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "tests/support/temp_dir.h"
#include "ui/help_page.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

class SoundSettingTest : public TrackerTest {
 protected:
  void TearDown() override { SetSoundQuality(kDefaultSoundQuality); }
  void ControlAltQ() {
    app.KeyDown(KeyControl);
    app.KeyDown(KeyAlt);
    app.PressKeyTyping('Q', 0);  // Ctrl + Alt types no character
    app.Update();
    app.KeyUp(KeyAlt);
    app.KeyUp(KeyControl);
    app.Render();
  }
  // The note the piano key y plays in Standby, on voice 1.
  void PlayNote() {
    app.Update();
    app.Type("y");
    app.Update();
  }
  ALint Source(ALenum what) const {
    ALint value = -1;
    alGetSourcei(audioDevice->SourceOf(1), what, &value);
    return value;
  }
};

TEST_F(SoundSettingTest, ControlAltQStepsTheSettingAndTheStateFileKeepsIt) {
  EXPECT_EQ(CurrentSoundQuality(), SoundQuality::kClean) << "the default";
  const struct {
    SoundQuality quality;
    const char* status;
    const char* stateFile;
  } steps[] = {
      {SoundQuality::kChip, "Sound: chip", "kvtr settings\nlayout=DE\nsound=chip\n"},
      {SoundQuality::kClassic, "Sound: classic", "kvtr settings\nlayout=DE\nsound=classic\n"},
      {SoundQuality::kClean, "Sound: clean", "kvtr settings\nlayout=DE\n"},
  };
  for (const auto& step : steps) {
    ControlAltQ();
    EXPECT_EQ(CurrentSoundQuality(), step.quality) << step.status;
    EXPECT_EQ(statusText, FromLatin1(step.status));
    EXPECT_EQ(TempDir::Read(TrackerDriver::StateFile()), step.stateFile);
  }
  ControlAltQ();
  ASSERT_EQ(CurrentSoundQuality(), SoundQuality::kChip);
  TrackerDriver::Restart();
  EXPECT_EQ(CurrentSoundQuality(), SoundQuality::kChip) << "read back at start";
}

TEST_F(SoundSettingTest, TheKeyEntersNoNoteAndCtrlQAloneDoesNothing) {
  app.PressKey(KeySpace);  // Editing
  app.Update();
  for (int layout = 0; layout < 3; ++layout) {
    ControlAltQ();
    app.Click(530, 450);  // the next layout, KEY among them
    app.Update();
  }
  EXPECT_EQ(noteTrack[1][0], u'.') << "no note entered";
  const SoundQuality before = CurrentSoundQuality();
  app.KeyDown(KeyControl);
  app.PressKey('Q');
  app.Update();
  app.KeyUp(KeyControl);
  EXPECT_EQ(CurrentSoundQuality(), before);
}

TEST_F(SoundSettingTest, TheHelpPageShowsTheSettingInUse) {
  const auto soundLine = [] {
    for (const HelpLine& line : HelpPageLines(2))
      if (line.key == u"Ctrl+Alt+Q") return line.action;
    return String(u"missing");
  };
  EXPECT_EQ(soundLine(), u"sound: clean");
  ControlAltQ();
  EXPECT_EQ(soundLine(), u"sound: chip");
}

// A note started after a step plays the setting's table (the 64 frames for
// classic) through its resampler: the linear one for the oversampled clean
// tables, the band-limited sinc for chip.
TEST_F(SoundSettingTest, NotesStartedAfterAStepPlayTheSettingsTable) {
  ASSERT_TRUE(audioDevice->HasContext());
  ASSERT_TRUE(alIsExtensionPresent("AL_SOFT_source_resampler"));
  const gxtkSample* wave = LivePlayer().waveforms.rampB->sample;  // WAV 1 of instrument 1
  ASSERT_NE(wave->cleanBuffers[0], 0u);
  ASSERT_NE(wave->chipBuffers[0], 0u);
  const ALint defaultResampler = alGetInteger(AL_DEFAULT_RESAMPLER_SOFT);
  auto nameOf = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
  ASSERT_NE(nameOf, nullptr);

  PlayNote();
  EXPECT_EQ(static_cast<unsigned>(Source(AL_BUFFER)), wave->cleanBuffers[0]);
  EXPECT_STREQ(nameOf(AL_RESAMPLER_NAME_SOFT, Source(AL_SOURCE_RESAMPLER_SOFT)), "Linear");

  ControlAltQ();  // chip
  PlayNote();
  const ALint bandLimited = Source(AL_SOURCE_RESAMPLER_SOFT);
  EXPECT_NE(bandLimited, defaultResampler);
  const unsigned* chips = wave->chipBuffers;
  EXPECT_NE(std::find(chips, chips + kChipTables, static_cast<unsigned>(Source(AL_BUFFER))),
            chips + kChipTables);

  ControlAltQ();  // classic
  PlayNote();
  EXPECT_EQ(static_cast<unsigned>(Source(AL_BUFFER)), wave->buffer);
  EXPECT_EQ(Source(AL_SOURCE_RESAMPLER_SOFT), defaultResampler);
}

}  // namespace
}  // namespace tracker_test
