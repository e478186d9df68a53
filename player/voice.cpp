// The Player's voices: rows, the note trigger and the per-tick instrument
// engine.
// The constants and the order of the float operations below decide how a
// song sounds; they are kept exactly, in single precision, except for the
// power of the pitch base, which is taken in double and rounded to float.
#include <cmath>

#include "audio/gxtk_audio.h"
#include "player/player.h"

namespace {

// The level grows by 0.1 / ENV per tick: ENV 4 adds 0.025, so a voice at volume 1 fades out in
// about 40 ticks.
constexpr float kEnvelopeStep = 0.1f;
constexpr float kEnvelopeEnd = 1.0f;
constexpr float kVolumeStep = 0.125f;
constexpr float kSlideFactor = 8.0f;
constexpr float kSlideScale = 0.005f;
constexpr int kHighestSemitone = 43;
constexpr int kCutSemitone = kCutNote - kUnitPitchNote;  // the note cut at octave 0

float PitchOf(double semitones) { return static_cast<float>(std::pow(kPitchBase, semitones)); }

bool ValidVoice(int v) { return v >= 1 && v <= kVoices; }

// The volume stays as the row set it while the level grows; GainStage plays the difference. Growth
// stops once the level reaches 1, so volume 1.875 (digit 15) settles near 0.875 instead of fading
// out.
void EnvelopeStage(const PlayedSong& song, Voice& voice) {
  if (voice.envLevel < kEnvelopeEnd) {
    const int env = song.InstrumentField(voice.voiceInstrument, kEnvField);
    if (env == 0) {
      // 0.1 / 0 would overshoot the level at once and silence the voice.
      voice.voiceVolume = 0;
      voice.envLevel = 0;
    } else {
      voice.envLevel += kEnvelopeStep / static_cast<float>(env);
    }
  }
  // Clearing both pins the voice at silence: the next step lifts the level above volume 0 and
  // lands here again. It also takes the envelope's share out of the pitch.
  if (voice.voiceVolume - voice.envLevel < 0) {
    voice.voiceVolume = 0;
    voice.envLevel = 0;
  }
}

void GainStage(gxtkAudio* audio, const Voice& voice, int v) {
  if (!audio) return;
  const float gain = voice.voiceVolume - voice.envLevel;
  audio->SetChannelGain(v, gain);
  audio->SetChannelGain(v + 4, gain);
}

// The counter is compared before it advances. With SPD 2, ticks 0 and 1 play the base note, 2 and
// 3 ARP1, 4 and 5 ARP2, then it wraps at 6. With SPD 0 all three tests match on the first tick and
// the last one wins, so ARP2 holds until the next note.
void ArpeggioStage(const PlayedSong& song, Voice& voice) {
  const int i = voice.voiceInstrument;
  const int spd = song.InstrumentField(i, kArpSpeedField);
  // One field packs two values: the remainder by 16 is the arpeggio amount, the quotient the sweep
  // length SweepStage uses.
  const float amt = static_cast<float>(song.InstrumentField(i, kSweepAmountField) % 16);
  if (voice.arpTick == 0) voice.arpOffset = 0;
  if (voice.arpTick == spd)
    voice.arpOffset = static_cast<float>(song.InstrumentField(i, kArp1Field)) / kArpDivisor * amt;
  if (voice.arpTick == 2 * spd) {
    voice.arpOffset = static_cast<float>(song.InstrumentField(i, kArp2Field)) / kArpDivisor * amt;
  }
  voice.arpTick += 1;
  if (voice.arpTick == 3 * spd) voice.arpTick = 0;
}

// The count advances first. With s 3, counts 1 and 2 set +1, 3 keeps it, 4 to 6 set -1 and 6 wraps
// to 0.
void SweepStage(const PlayedSong& song, Voice& voice) {
  const int s = song.InstrumentField(voice.voiceInstrument, kSweepAmountField) / 16;
  voice.pwmTick += 1;
  if (voice.pwmTick < s) {
    voice.pwmDirection = 1;
  } else if (voice.pwmTick > s) {
    voice.pwmDirection = -1;
  }
  if (voice.pwmTick == 2 * s) voice.pwmTick = 0;
  // With s 0 the count is past s at once, which would leave the direction at -1.
  if (2 * s == 0) voice.pwmDirection = 1;
}

// The step follows the row's volume, not the fading gain, and repeats each tick until another row
// replaces lastRowNote.
void SlideStage(Voice& voice) {
  if (voice.lastRowNote == kSlideDownNote) {
    voice.slideOffset -= kSlideFactor * voice.voiceVolume * kSlideScale;
  }
  if (voice.lastRowNote == kSlideUpNote) {
    voice.slideOffset += kSlideFactor * voice.voiceVolume * kSlideScale;
  }
}

// Recomputes the pitch from the stored voice, with the latched octave and no upper limit, so it
// overrides what TriggerVoice set. Slide and envelope change the rate itself, not the semitones.
void PitchStage(const PlayedSong& song, gxtkAudio* audio, const Voice& voice, int v) {
  if (!audio) return;
  const float x = (voice.baseNote - static_cast<float>(kUnitPitchNote)) +
                  static_cast<float>(12 * voice.voiceOctave) + voice.arpOffset;
  const float p = PitchOf(x);
  const float e =
      static_cast<float>(song.InstrumentField(voice.voiceInstrument, kE2pField)) * voice.envLevel;
  const float primary = (p + voice.slideOffset) - e;
  const float partner = (voice.voicePwm / kPwmDivisor * static_cast<float>(voice.pwmDirection) +
                         (voice.slideOffset + p)) -
                        e;
  audio->SetChannelPitch(v, primary);
  audio->SetChannelPitch(v + 4, partner);
}

}  // namespace

void Player::ResetVoices() {
  for (Voice& voice : voices) voice = Voice();
  for (float& enable : voiceEnable) enable = 1;
}

void TriggerVoice(gxtkAudio* audio, c_Sound* primary, c_Sound* partner, int semitones, int octave,
                  int channel, float pwm, int volumeDigit) {
  if (!audio) return;
  if (semitones == 12 * octave + kCutSemitone) {
    audio->HaltChannel(channel);
    audio->HaltChannel(channel + 4);
  }
  // Cut and slide codes leave here too: 127 at octave 0 is semitone 103.
  if (semitones > kHighestSemitone) return;
  const float p = PitchOf(semitones);
  audio->SetChannelPitch(channel, p);
  audio->SetChannelPitch(channel + 4, p + pwm / kPwmDivisor);
  if (volumeDigit <= 0) return;
  // Both channels stop first, so a null partner silences the earlier partner note instead of
  // letting it run on.
  audio->HaltChannel(channel);
  audio->HaltChannel(channel + 4);
  if (primary && primary->sample) audio->StartChannel(primary->sample, channel, 1);
  if (partner && partner->sample) audio->StartChannel(partner->sample, channel + 4, 1);
}

void Player::ApplyRow(int v, int code, int instrument, int volume, int octave) {
  if (!ValidVoice(v)) return;
  Voice& voice = voices[v];
  if (code < kSlideDownNote) {
    voice.baseNote = static_cast<float>(code);
    voice.arpOffset = 0;
    voice.slideOffset = 0;
    voice.arpTick = 0;
    voice.pwmTick = 0;
    voice.envLevel = 0;
  }
  // Digit 0 keeps the earlier volume; digit 4 gives 0.5, or 0 while the voice's enable factor is
  // 0.
  if (volume != 0) voice.voiceVolume = static_cast<float>(volume) * kVolumeStep * voiceEnable[v];
  // Waveforms and PWM are latched only on rows that name an instrument, even
  // when a loaded file gives instrument 0 a waveform of its own.
  if (instrument != 0) {
    SelectWaveforms(waveforms, song->InstrumentField(instrument, kWavField), voice.voiceSample,
                    voice.partnerSample);
    voice.voicePwm = static_cast<float>(song->InstrumentField(instrument, kPwmField));
  }
  TriggerVoice(audio, voice.voiceSample, voice.partnerSample, code - kUnitPitchNote + 12 * octave,
               octave, v, voice.voicePwm, volume);
  if (instrument != 0) {
    voice.voiceInstrument = instrument;
    voice.voiceOctave = octave;
  }
  voice.lastRowNote = static_cast<float>(code);
}

void Player::TickVoice(int v) {
  if (!ValidVoice(v)) return;
  Voice& voice = voices[v];
  EnvelopeStage(*song, voice);
  GainStage(audio, voice, v);
  ArpeggioStage(*song, voice);
  SweepStage(*song, voice);
  SlideStage(voice);
  PitchStage(*song, audio, voice, v);
}

// Going stage by stage gives the same values as TickVoice per voice, since a stage touches only
// its own voice and channels.
void Player::TickAllVoices() {
  for (int v = 1; v <= kVoices; ++v) EnvelopeStage(*song, voices[v]);
  for (int v = 1; v <= kVoices; ++v) GainStage(audio, voices[v], v);
  for (int v = 1; v <= kVoices; ++v) ArpeggioStage(*song, voices[v]);
  for (int v = 1; v <= kVoices; ++v) SweepStage(*song, voices[v]);
  for (int v = 1; v <= kVoices; ++v) SlideStage(voices[v]);
  for (int v = 1; v <= kVoices; ++v) PitchStage(*song, audio, voices[v], v);
}

void Player::StopAllVoices() {
  if (!audio) return;
  for (int channel : {1, 2, 3, 4, 6, 5, 8, 7}) audio->HaltChannel(channel);
}
