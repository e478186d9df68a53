/*
 * Drives the row and tick engine and reads the results back from the OpenAL sources: pitch, gain,
 * buffer and state. A typical test sets an instrument, applies rows to voice v, ticks it and
 * compares channels v and v + 4 with values worked out by hand. Where trigger and tick differ, the
 * row is checked before the next tick, because a tick sets gain and pitch anew. Channels put on
 * hold beforehand show whether a row restarted them.
 */
#include "player/voice.h"

#include "player/player_test_support.h"

namespace {

constexpr int kQ = 12;  // note "q"

using VoiceTest = PlayerTest;

// Code 12 at octave 2 is semitone 12 - 24 + 24 = 12. Volume digit 8 gives 8 * 0.125 = 1, and ENV 4
// takes 0.025 off per tick. WAV 3 pairs ramp with saw, and PWM 8 detunes the partner by 0.01.
TEST_F(VoiceTest, NoteRowRestartsBothWaveformsAndTheEnvelopeFallsPerTick) {
  SetInstrument(3, /*wav*/ 3, /*pwm*/ 8, 0, 0, 0, /*env*/ 4, 0, 0, 0);
  ApplyRow(1, kQ, 3, 8, 2);

  const float p = PitchOfSemitones(12);
  // The base 2^(1/12) was rounded to single precision: 12 semitones are a
  // little more than an octave.
  EXPECT_EQ(p, 2.0000011920928955f);
  EXPECT_FLOAT_EQ(Pitch(1), p);
  EXPECT_FLOAT_EQ(Pitch(5), p + 8 / 800.0f);
  EXPECT_TRUE(Playing(1));
  EXPECT_TRUE(Playing(5));
  EXPECT_EQ(SourceInt(1, AL_LOOPING), AL_TRUE);
  EXPECT_EQ(SourceInt(5, AL_LOOPING), AL_TRUE);
  EXPECT_EQ(Buffer(1), BufferOf(waveforms.ramp));
  EXPECT_EQ(Buffer(5), BufferOf(waveforms.saw));
  EXPECT_EQ(voices[1].voiceInstrument, 3);
  EXPECT_EQ(voices[1].voiceOctave, 2);
  EXPECT_FLOAT_EQ(voices[1].voiceVolume, 1.0f);

  float level = 0;
  for (int tick = 0; tick < 5; ++tick) {
    SCOPED_TRACE(tick);
    TickVoice(1);
    level += 0.1f / 4;
    EXPECT_FLOAT_EQ(Gain(1), 1.0f - level);
    EXPECT_FLOAT_EQ(Gain(5), 1.0f - level);
    EXPECT_FLOAT_EQ(Pitch(1), p);
    EXPECT_FLOAT_EQ(Pitch(5), 8 / 800.0f * 1 + p);  // SWP 0: always upwards
  }
}

// Digit 0 returns from the trigger after the pitch is set, so the sources stay on hold, while the
// row still latches the new waveform for a later start.
TEST_F(VoiceTest, VolumeZeroChangesPitchWithoutRestarting) {
  SetInstrument(3, 3, 8, 0, 0, 0, 4, 0, 0, 0);
  ApplyRow(1, 0, 3, 6, 1);  // "y" at octave 1
  for (int i = 0; i < 3; ++i) TickVoice(1);
  // Paused sources show whether anything restarts them.
  audio->HoldChannel(1);
  audio->HoldChannel(5);
  SetInstrument(3, 4, 8, 0, 0, 0, 4, 0, 0, 0);  // the next restart would take tri

  ApplyRow(1, kQ, 3, 0, 2);
  EXPECT_FLOAT_EQ(Pitch(1), PitchOfSemitones(12));
  EXPECT_EQ(SourceInt(1, AL_SOURCE_STATE), AL_PAUSED);
  EXPECT_EQ(SourceInt(5, AL_SOURCE_STATE), AL_PAUSED);
  EXPECT_EQ(Buffer(1), BufferOf(waveforms.ramp));
  EXPECT_EQ(voices[1].voiceSample, waveforms.tri);

  TickVoice(1);  // envelope starts again at the earlier volume 0.75
  EXPECT_FLOAT_EQ(Gain(1), 0.75f - 0.1f / 4);
}

// The limit belongs to the trigger alone. The row stores note and octave all the same, so the next
// tick plays semitone 52.
TEST_F(VoiceTest, SemitoneAbove43NeitherSetsPitchNorRestarts) {
  SetInstrument(3, 3, 8, 0, 0, 0, 4, 0, 0, 0);
  ApplyRow(1, kQ, 3, 8, 2);
  TickVoice(1);
  TickVoice(1);
  audio->HoldChannel(1);
  audio->HoldChannel(5);

  ApplyRow(1, 28, 3, 8, 4);  // "p" at octave 4: semitone 52
  EXPECT_FLOAT_EQ(Pitch(1), PitchOfSemitones(12));
  EXPECT_EQ(SourceInt(1, AL_SOURCE_STATE), AL_PAUSED);
  EXPECT_EQ(SourceInt(5, AL_SOURCE_STATE), AL_PAUSED);
  EXPECT_FLOAT_EQ(voices[1].baseNote, 28);
  EXPECT_EQ(voices[1].voiceOctave, 4);
  EXPECT_FLOAT_EQ(voices[1].envLevel, 0);

  TickVoice(1);
  EXPECT_FLOAT_EQ(Pitch(1), PitchOfSemitones(52));
  EXPECT_FLOAT_EQ(Gain(1), 1.0f - 0.1f / 4);
}

// The cut code does not count as a note, so base note and envelope level survive it.
TEST_F(VoiceTest, NoteCutHaltsBothChannelsAndKeepsTheNote) {
  SetInstrument(3, 3, 8, 0, 0, 0, 4, 0, 0, 0);
  // The octave moves both sides of the cut comparison: at octave 9, 128 - 24 + 108 equals 108 +
  // 104.
  for (int octave : {0, 2, 9}) {
    SCOPED_TRACE(octave);
    ApplyRow(2, kQ, 3, 8, 2);
    TickVoice(2);
    ASSERT_TRUE(Playing(2));
    ASSERT_TRUE(Playing(6));
    const float level = voices[2].envLevel;

    ApplyRow(2, 128, 0, 4, octave);  // "<"
    EXPECT_FALSE(Playing(2));
    EXPECT_FALSE(Playing(6));
    EXPECT_EQ(audio->QueryChannel(2), 0);
    EXPECT_EQ(audio->QueryChannel(6), 0);
    EXPECT_FLOAT_EQ(voices[2].baseNote, kQ);
    EXPECT_FLOAT_EQ(voices[2].envLevel, level);
    EXPECT_FLOAT_EQ(voices[2].voiceVolume, 0.5f);  // the row's volume still applies
    EXPECT_FLOAT_EQ(voices[2].lastRowNote, 128);
  }
}

// The partner is made to sound first, so its silence afterwards comes from the row and not from a
// channel that had never started.
TEST_F(VoiceTest, SinglePrimaryWaveformsLeaveThePartnerSilent) {
  struct {
    int wav;
    c_Sound* primary;
  } cases[] = {{4, waveforms.tri}, {5, waveforms.rampB}, {6, waveforms.fx2b}, {7, waveforms.noise}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wav);
    SetInstrument(1, 1, 8, 0, 0, 0, 4, 0, 0, 0);
    ApplyRow(3, kQ, 1, 8, 2);
    ASSERT_TRUE(Playing(7));
    SetInstrument(2, c.wav, 8, 0, 0, 0, 4, 0, 0, 0);
    ApplyRow(3, kQ, 2, 8, 2);
    EXPECT_TRUE(Playing(3));
    EXPECT_EQ(Buffer(3), BufferOf(c.primary));
    EXPECT_FALSE(Playing(7));
    EXPECT_EQ(voices[3].partnerSample, nullptr);
  }
}

// No waveform was latched before, so the trigger has nothing to start. The row still sets volume
// 1; the first tick brings it to 0 through the ENV 0 branch.
TEST_F(VoiceTest, VoiceWithoutInstrumentIsSilent) {
  ApplyRow(4, kQ, 0, 8, 2);
  EXPECT_FALSE(Playing(4));
  EXPECT_FALSE(Playing(8));
  for (int tick = 0; tick < 3; ++tick) {
    TickVoice(4);
    EXPECT_EQ(Gain(4), 0.0f);
    EXPECT_EQ(Gain(8), 0.0f);
    EXPECT_EQ(voices[4].voiceVolume, 0.0f);
    EXPECT_EQ(voices[4].envLevel, 0.0f);
  }
}

// The source keeps running at gain 0. The level is reset along with the volume, so the pitch stays
// put.
TEST_F(VoiceTest, EnvelopeLengthZeroSilencesOnEveryTick) {
  // Loaded files may hold ENV 0 for an instrument that has waveforms.
  SetInstrument(5, 3, 8, 0, 0, 0, /*env*/ 0, 0, 0, 0);
  ApplyRow(1, kQ, 5, 8, 2);
  EXPECT_TRUE(Playing(1));
  for (int tick = 0; tick < 3; ++tick) {
    TickVoice(1);
    EXPECT_EQ(Gain(1), 0.0f);
    EXPECT_EQ(Gain(5), 0.0f);
    EXPECT_FLOAT_EQ(Pitch(1), PitchOfSemitones(12));
  }
}

// AMT 15 cancels the division by 15, so ARP 4 and 7 are whole semitones. Nine ticks cover one
// cycle of 3 * 2 and the start of the next.
TEST_F(VoiceTest, ArpeggioStepsThroughBaseFirstAndSecondInterval) {
  SetInstrument(3, 3, 0, 0, /*swp*/ 0, /*amt*/ 15, 255, /*spd*/ 2, /*arp*/ 4, 7);
  ApplyRow(1, kQ, 3, 8, 2);
  const float expected[] = {0, 0, 4, 4, 7, 7, 0, 0, 4};
  for (float offset : expected) {
    TickVoice(1);
    EXPECT_FLOAT_EQ(voices[1].arpOffset, offset);
    EXPECT_FLOAT_EQ(Pitch(1), PitchOfSemitones(12 + offset));
  }
}

// ARP 3 and 6 at AMT 5 become 3 / 15 * 5 = 1 and 6 / 15 * 5 = 2 semitones.
TEST_F(VoiceTest, ArpeggioAmountScalesIntervals) {
  SetInstrument(3, 3, 0, 0, 0, /*amt*/ 5, 255, /*spd*/ 1, 3, 6);
  ApplyRow(1, kQ, 3, 8, 2);
  const float expected[] = {0, 3 / 15.0f * 5, 6 / 15.0f * 5, 0};
  for (float offset : expected) {
    TickVoice(1);
    EXPECT_FLOAT_EQ(voices[1].arpOffset, offset);
  }
}

TEST_F(VoiceTest, SweepFlipsThePartnerDetuneEverySwpTicks) {
  SetInstrument(3, 3, /*pwm*/ 8, 0, /*swp*/ 3, 0, 255, 0, 0, 0);
  ApplyRow(1, kQ, 3, 8, 2);
  const int expected[] = {1, 1, 1, -1, -1, -1, 1, 1};
  for (int direction : expected) {
    TickVoice(1);
    EXPECT_EQ(voices[1].pwmDirection, direction);
    EXPECT_FLOAT_EQ(Pitch(5), 8 / 800.0f * direction + Pitch(1));
  }
}

// E2P 3 takes 0.3 per tick off a rate of about 2: 1.7, 1.4 and so on to 0.2 on the sixth tick.
// From the seventh the sum is negative and the channel keeps 0.2.
TEST_F(VoiceTest, EnvelopeToPitchKeepsTheLastPositiveRate) {
  SetInstrument(3, 4, 0, /*e2p*/ 3, 0, 0, /*env*/ 1, 0, 0, 0);
  ApplyRow(1, kQ, 3, 15, 2);  // volume 1.875 lasts past the pitch drop
  const float p = PitchOfSemitones(12);
  float level = 0, last = 0;
  for (int tick = 0; tick < 9; ++tick) {
    SCOPED_TRACE(tick);
    TickVoice(1);
    level += 0.1f;
    const float rate = p - 3 * level;
    if (rate > 0) last = rate;
    EXPECT_FLOAT_EQ(Pitch(1), last);
  }
  EXPECT_LT(p - 3 * level, 0.0f);
}

// Rows with volume 0 keep the 0.5 of the first slide row, so a step up is as large as a step down
// and cancels one.
TEST_F(VoiceTest, SlideRowsMovePitchByVolumeUntilTheNextNote) {
  SetInstrument(3, 4, 0, 0, 0, 0, 255, 0, 0, 0);
  ApplyRow(1, kQ, 3, 8, 2);
  TickVoice(1);
  ApplyRow(1, 127, 0, 4, 0);  // "+" at volume 0.5: down by 0.02 per tick
  TickVoice(1);
  TickVoice(1);
  const float step = 8.0f * 0.5f * 0.005f;
  EXPECT_FLOAT_EQ(voices[1].slideOffset, -step - step);
  EXPECT_FLOAT_EQ(Pitch(1), PitchOfSemitones(12) + voices[1].slideOffset);
  ApplyRow(1, 255, 0, 0, 0);  // "." keeps the slide
  TickVoice(1);
  EXPECT_FLOAT_EQ(voices[1].slideOffset, -step - step);
  ApplyRow(1, 129, 0, 0, 0);  // "#"
  TickVoice(1);
  EXPECT_FLOAT_EQ(voices[1].slideOffset, -step - step + step);
  ApplyRow(1, kQ, 0, 0, 2);  // a note clears it
  EXPECT_FLOAT_EQ(voices[1].slideOffset, 0);
}

// Instrument 0 gets a waveform of its own to show that it is not picked up. The trigger plays
// semitone 12 - 24 + 36 = 24, the tick 12 - 24 + 12 = 0.
TEST_F(VoiceTest, InstrumentZeroKeepsLatchedOctaveAndWaveforms) {
  SetInstrument(3, 3, 8, 0, 0, 0, 255, 0, 0, 0);
  SetInstrument(0, 4, 0, 0, 0, 0, 255, 0, 0, 0);  // as a hand-made file may bring
  ApplyRow(1, kQ, 3, 8, 1);
  ApplyRow(1, kQ, 0, 8, 3);  // the trigger uses octave 3, the ticks octave 1
  EXPECT_FLOAT_EQ(Pitch(1), PitchOfSemitones(24));
  EXPECT_EQ(Buffer(1), BufferOf(waveforms.ramp));
  TickVoice(1);
  EXPECT_FLOAT_EQ(Pitch(1), PitchOfSemitones(0));
  EXPECT_EQ(voices[1].voiceOctave, 1);
}

// The enable factor enters only when a row sets a volume: digit 0 leaves 1 standing, digit 4
// becomes 0.5 * 0.
TEST_F(VoiceTest, MutingAffectsOnlyLaterVolumes) {
  SetInstrument(3, 4, 0, 0, 0, 0, 255, 0, 0, 0);
  ApplyRow(2, kQ, 3, 8, 2);
  voiceEnable[2] = 0.0f;
  ApplyRow(2, kQ, 3, 0, 2);
  EXPECT_FLOAT_EQ(voices[2].voiceVolume, 1.0f);
  ApplyRow(2, kQ, 3, 4, 2);
  EXPECT_FLOAT_EQ(voices[2].voiceVolume, 0.0f);
}

// The two instruments alternate, and notes, volumes and octaves differ per voice, so a mix-up
// between voices would show.
TEST_F(VoiceTest, AllVoicesTickLikeEachVoiceOnItsOwn) {
  SetInstrument(1, 1, 5, 2, 2, 15, 7, 1, 3, 5);
  SetInstrument(2, 3, 9, 0, 1, 10, 3, 2, 12, 4);
  for (int v = 1; v <= 4; ++v) ApplyRow(v, 3 * v, v % 2 + 1, 4 + v, v - 1);
  Voice copies[kVoices + 1];
  for (int v = 1; v <= 4; ++v) copies[v] = voices[v];
  TickAllVoices();
  float gains[9], pitches[9];
  for (int c = 1; c <= 8; ++c) {
    gains[c] = Gain(c);
    pitches[c] = Pitch(c);
  }
  for (int v = 1; v <= 4; ++v) voices[v] = copies[v];
  for (int v = 1; v <= 4; ++v) TickVoice(v);
  for (int c = 1; c <= 8; ++c) {
    // Compared exactly, since both ways run the same float operations in the same order for a
    // voice.
    EXPECT_EQ(Gain(c), gains[c]) << c;
    EXPECT_EQ(Pitch(c), pitches[c]) << c;
  }
}

TEST_F(VoiceTest, StopAllVoicesHaltsTheEightChannelsOnly) {
  SetInstrument(3, 3, 8, 0, 0, 0, 255, 0, 0, 0);
  for (int v = 1; v <= 4; ++v) ApplyRow(v, kQ, 3, 8, 2);
  audio->StartChannel(waveforms.noise->sample, 9, 1);
  StopAllVoices();
  for (int c = 1; c <= 8; ++c) EXPECT_FALSE(Playing(c)) << c;
  EXPECT_TRUE(Playing(9));
  EXPECT_FLOAT_EQ(voices[1].voiceVolume, 1.0f);
  audio->HaltChannel(9);
}

// The pointer is cleared before the row, as the row copies it into the voice. The saw partner
// starts on its own.
TEST_F(VoiceTest, MissingWaveformsStartNothing) {
  waveforms.ramp = nullptr;
  SetInstrument(3, 3, 8, 0, 0, 0, 255, 0, 0, 0);
  ApplyRow(1, kQ, 3, 8, 2);
  EXPECT_FALSE(Playing(1));
  EXPECT_TRUE(Playing(5));
}

// Both outputs begin at a non-null waveform, so that a write of null would show; 0 and 8 are the
// nearest values outside 1..7.
TEST_F(VoiceTest, SelectWaveformsLeavesOtherValuesUnchanged) {
  c_Sound* primary = waveforms.noise;
  c_Sound* partner = waveforms.noise;
  for (int wav : {0, 8, -1, 255}) {
    EXPECT_FALSE(SelectWaveforms(wav, primary, partner));
    EXPECT_EQ(primary, waveforms.noise);
    EXPECT_EQ(partner, waveforms.noise);
  }
  EXPECT_TRUE(SelectWaveforms(2, primary, partner));
  EXPECT_EQ(primary, waveforms.rampC);
  EXPECT_EQ(partner, waveforms.saw);
}

}  // namespace
