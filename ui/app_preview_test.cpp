// The preview voice heard through OpenAL: gain and pitch of the cursor
// voice's two channels read back from their sources after every update.
#include <gtest/gtest.h>

#include <cmath>

#include "player/voice.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "ui/editor_state.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

// Plus halves of the instrument spinners.
constexpr float kEnvPlus[] = {585, 212};
// Each y is the top of the row's text plus 8: the PWM row is drawn at 180 and clicked at 188.
constexpr float kPwmPlus[] = {585, 188};
constexpr float kSwpPlus[] = {585, 200};
constexpr float kSpdPlus[] = {585, 248};
constexpr float kAmtPlus[] = {585, 260};
constexpr float kArp1Plus[] = {585, 236};
// Both intervals share the ARP row, so the second plus differs in x alone, 32 pixels to the right.
constexpr float kArp2Plus[] = {617, 236};
constexpr float kE2pPlus[] = {585, 224};

// Playback rate for a distance in semitones from code 0 at octave 2: 0 gives 1, 12 gives 2 and 24
// gives 4.
float Rate(double semitones) { return static_cast<float>(std::pow(kPitchBase, semitones)); }

// Voice v sounds on channel v and on a partner channel v + 4, so voice 2 is read from channels 2
// and 6.
class PreviewTest : public TrackerTest {
 protected:
  void SetUp() override {
    TrackerTest::SetUp();
    app.Update();  // clamps instrument 1: WAV 1, ENV 1
  }
  // Clicks add to the value the field already holds: ENV stands at 1 after SetUp, so 9 clicks give
  // 10.
  void Step(const float (&at)[2], int n) { ClickUpdates(at[0], at[1], n); }
  // Types key on voice v's note field in Standby (entry octave 2).
  void PlayOnVoice(int v, const char* key) {
    // Odd columns are note fields and the even ones after them volume fields: voice 1 is column 1,
    // voice 4 column 7.
    cursorColumn = 2 * v - 1;
    app.Type(key);
    // This update starts the note and already takes its first envelope step, so the first reading
    // in a test is one step down.
    app.Update();
  }
};

TEST_F(PreviewTest, EnvelopeFadesOverTenTimesEnvUpdates) {
  Step(kEnvPlus, 9);  // ENV 10
  PlayOnVoice(2, "q");
  ASSERT_TRUE(TrackerDriver::ChannelPlaying(2));
  ASSERT_TRUE(TrackerDriver::ChannelPlaying(6));
  // ENV 10 lasts 100 updates, 0.01 each: k = 0 expects 0.99 and k = 98 expects 0.01.
  for (int k = 0; k < 99; ++k) {
    float expected = 1.0f - 0.01f * (k + 1);
    EXPECT_NEAR(TrackerDriver::ChannelGain(2), expected, 1e-4) << "update " << k;
    EXPECT_NEAR(TrackerDriver::ChannelGain(6), expected, 1e-4) << "update " << k;
    app.Update();
  }
  // One update past the nominal end, so rounding in the summed steps cannot leave a remainder and
  // zero can be compared exactly.
  app.Update(2);
  EXPECT_EQ(TrackerDriver::ChannelGain(2), 0.0f);
  EXPECT_EQ(TrackerDriver::ChannelGain(6), 0.0f);
  app.Update(20);
  EXPECT_EQ(TrackerDriver::ChannelGain(2), 0.0f);
}

TEST_F(PreviewTest, NotePitchAndPositivePwmOffsetWithoutSweep) {
  Step(kPwmPlus, 8);  // PWM 8: partner 0.01 above
  // ENV 51 outlasts the twelve readings; at ENV 1 the note would have faded after ten updates.
  Step(kEnvPlus, 50);
  PlayOnVoice(3, "q");  // code 12, octave 2: rate 2
  for (int k = 0; k < 12; ++k) {
    EXPECT_NEAR(TrackerDriver::ChannelPitch(3), Rate(12), 1e-5) << k;
    EXPECT_NEAR(TrackerDriver::ChannelPitch(7), Rate(12) + 0.01f, 1e-5) << k;
    app.Update();
  }
}

TEST_F(PreviewTest, PwmSignSwapsEverySweepUpdates) {
  Step(kPwmPlus, 8);
  Step(kSwpPlus, 3);
  Step(kEnvPlus, 50);
  PlayOnVoice(1, "q");
  const int signs[] = {1, 1, 1, -1, -1, -1, 1, 1, 1, -1, -1, -1, 1};
  for (int k = 0; k < 13; ++k) {
    // The difference removes the note's own pitch and leaves the partner's offset, whose sign
    // turns every 3 updates at SWP 3.
    float offset = TrackerDriver::ChannelPitch(5) - TrackerDriver::ChannelPitch(1);
    EXPECT_NEAR(offset, 0.01f * signs[k], 1e-5) << "update " << k;
    app.Update();
  }
}

TEST_F(PreviewTest, ArpeggioStepsThroughBothIntervals) {
  Step(kSpdPlus, 2);
  Step(kAmtPlus, 15);
  Step(kArp1Plus, 4);
  Step(kArp2Plus, 7);
  Step(kEnvPlus, 100);
  app.Render();
  ASSERT_EQ(app.TextAt(385, 228, 15), "         ARP:47");
  PlayOnVoice(4, "y");  // code 0, octave 2: rate 1
  // SPD 2 holds each step for two updates, so base, +4 and +7 repeat every six.
  const int offsets[] = {0, 0, 4, 4, 7, 7, 0, 0, 4, 4, 7, 7, 0};
  for (int k = 0; k < 13; ++k) {
    EXPECT_NEAR(TrackerDriver::ChannelPitch(4), Rate(offsets[k]), 1e-4) << "update " << k;
    EXPECT_NEAR(TrackerDriver::ChannelPitch(8), Rate(offsets[k]), 1e-4) << "update " << k;
    app.Update();
  }
}

TEST_F(PreviewTest, EnvelopeToPitchLowersTheRateAsTheNoteFades) {
  Step(kE2pPlus, 1);
  Step(kEnvPlus, 9);  // ENV 10
  PlayOnVoice(1, "q");
  for (int k = 0; k < 5; ++k) {
    // The pitch drops by as much as the gain has lost: 1.99 at k = 0, 1.95 at k = 4.
    EXPECT_NEAR(TrackerDriver::ChannelPitch(1), Rate(12) - 0.01f * (k + 1), 1e-4) << k;
    app.Update();
  }
}

TEST_F(PreviewTest, TheOctaveSpinnerMovesThePreview) {
  Step(kEnvPlus, 50);
  ClickUpdates(473 + 24, 360 + 8, 1);  // octave 3
  PlayOnVoice(1, "q");
  // Key q is 12 semitones and the extra octave adds 12 more, doubling the rate to 4.
  EXPECT_NEAR(TrackerDriver::ChannelPitch(1), Rate(24), 1e-4);
}

TEST_F(PreviewTest, NoteOffStopsThePreviewOfItsVoice) {
  PlayOnVoice(2, "q");
  ASSERT_TRUE(TrackerDriver::ChannelPlaying(2));
  PlayOnVoice(2, "<");
  EXPECT_FALSE(TrackerDriver::ChannelPlaying(2));
  EXPECT_FALSE(TrackerDriver::ChannelPlaying(6));
}

TEST_F(PreviewTest, AnEarlierPreviewTakesThePitchOfTheLatestKey) {
  Step(kEnvPlus, 50);
  PlayOnVoice(1, "q");
  PlayOnVoice(2, "w");  // code 14
  // Channel 1 started at rate 2 and now follows w to about 2.245, as the pitch comes from the
  // latest key.
  EXPECT_NEAR(TrackerDriver::ChannelPitch(1), Rate(14), 1e-4);
  EXPECT_NEAR(TrackerDriver::ChannelPitch(2), Rate(14), 1e-4);
}

TEST_F(PreviewTest, AnUnclampedEnvelopeOfZeroIsSilentAtOnce) {
  // Eight values per instrument, ENV at offset 4. It must be written after SetUp, whose update
  // would raise the 0 to 1.
  instrumentTable[1 * 8 + 4] = 0;  // as a loaded song may bring
  PlayOnVoice(1, "q");
  EXPECT_EQ(TrackerDriver::ChannelGain(1), 0.0f);
  EXPECT_EQ(instrumentTable[1 * 8 + 4], 1);  // the spinner clamped it afterwards
}

TEST_F(PreviewTest, MovingTheCursorFieldStopsTheVoices) {
  PlayOnVoice(1, "q");
  ASSERT_TRUE(TrackerDriver::ChannelPlaying(1));
  // ENV 1 would keep the note audible for ten updates, so silence after this one comes from the
  // cursor move.
  app.PressKey(KeyTab);
  app.Update();
  EXPECT_FALSE(TrackerDriver::ChannelPlaying(1));
}

}  // namespace
}  // namespace tracker_test
