// Fixture of the player tests: a Player on a real OpenAL device (null
// backend), seven distinct waveform sounds made from a test file, a blank
// song and fresh voices. Channels are read back through the device's
// sources. The player's fields and calls go by their own names here, so the
// tests read like the sequencer they check.
#pragma once

#include <AL/al.h>
#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "player/player.h"
#include "song/song.h"
#include "tests/support/temp_dir.h"

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio = TestAudioDevice();
    ASSERT_TRUE(audio->HasContext());
    player.audio = audio;
    const String path = FromLatin1(dir.Write("cycle.wav", wav::SingleCycleWav()));
    c_Sound** slots[] = {&waveforms.ramp, &waveforms.rampB, &waveforms.rampC, &waveforms.saw,
                         &waveforms.fx2b, &waveforms.tri,   &waveforms.noise};
    for (c_Sound** slot : slots) {
      *slot = LoadSoundFile(path);
      ASSERT_NE(*slot, nullptr);
    }
    InitSongGlobals();
    BuildBlankSong();
    player.ResetVoices();
    player.StopAllVoices();
    for (int c = 1; c <= 8; ++c) {
      audio->SetChannelGain(c, 1.0f);
      audio->SetChannelPitch(c, 1.0f);
    }
  }

  // Instrument i with the given parameters (SWP and AMT packed as stored).
  static void SetInstrument(int i, int wav, int pwm, int e2p, int swp, int amt, int env, int spd,
                            int arp1, int arp2) {
    const int values[8] = {wav, pwm, e2p, swp * 16 + amt, env, spd, arp1, arp2};
    for (int k = 0; k < 8; ++k) instrumentTable[i * 8 + k] = values[k];
  }

  float Gain(int channel) const { return SourceFloat(channel, AL_GAIN); }
  float Pitch(int channel) const { return SourceFloat(channel, AL_PITCH); }
  float SourceFloat(int channel, ALenum param) const {
    ALfloat value = -1;
    alGetSourcef(audio->SourceOf(channel), param, &value);
    return value;
  }
  int SourceInt(int channel, ALenum param) const {
    ALint value = -1;
    alGetSourcei(audio->SourceOf(channel), param, &value);
    return value;
  }
  bool Playing(int channel) const { return SourceInt(channel, AL_SOURCE_STATE) == AL_PLAYING; }
  unsigned Buffer(int channel) const {
    return static_cast<unsigned>(SourceInt(channel, AL_BUFFER));
  }
  static unsigned BufferOf(const c_Sound* sound) { return sound->sample->buffer; }

  void TearDown() override {
    if (audio) FreeWaveforms(*audio, player.waveforms);
  }

  // The player reads a copy of the song, taken afresh before each call so
  // that the tests can change the song in memory between calls.
  void ApplyRow(int v, int code, int instrument, int volume, int octave) {
    TakeSong();
    player.ApplyRow(v, code, instrument, volume, octave);
  }
  void TickVoice(int v) {
    TakeSong();
    player.TickVoice(v);
  }
  void TickAllVoices() {
    TakeSong();
    player.TickAllVoices();
  }
  void StopAllVoices() { player.StopAllVoices(); }
  void PlayerTick() {
    TakeSong();
    player.Tick();
  }
  void TakeSong() {
    song.Take();
    player.song = &song;
  }
  bool SelectWaveforms(int wav, c_Sound*& primary, c_Sound*& partner) const {
    return ::SelectWaveforms(player.waveforms, wav, primary, partner);
  }

  TempDir dir;
  gxtkAudio* audio = nullptr;
  PlayedSong song;
  Player player;
  Voice (&voices)[kVoices + 1] = player.voices;
  Waveforms& waveforms = player.waveforms;
  int& tickCounter = player.tickCounter;
  int& currentRow = player.currentRow;
  int& patternOffset = player.patternOffset;
  int& songPosition = player.songPosition;
  float (&voiceEnable)[kVoices + 1] = player.voiceEnable;
};

// The pitch multiplier of a semitone count, as the player computes it.
inline float PitchOfSemitones(double semitones) {
  return static_cast<float>(std::pow(kPitchBase, semitones));
}
