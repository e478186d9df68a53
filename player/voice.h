// A voice's state between ticks, the waveforms, the note trigger and the
// pitch constants. What a row and a tick do to the voices is the Player's
// (player/player.h): voice v plays on channel v, its partner waveform on
// channel v + 4.
#pragma once

#include <string>
#include <vector>

#include "audio/sound.h"
#include "song/song.h"

struct Voice {
  c_Sound* voiceSample = nullptr;
  c_Sound* partnerSample = nullptr;
  int voiceInstrument = 0;
  int voiceOctave = 0;
  float voicePwm = 0;
  float voiceVolume = 0;
  float baseNote = 0;
  float lastRowNote = 0;
  float envLevel = 0;
  int arpTick = 0;
  float arpOffset = 0;
  int pwmTick = 0;
  int pwmDirection = 0;
  float slideOffset = 0;
};

// The seven waveforms of one audio device (null if missing).
struct Waveforms {
  c_Sound* ramp = nullptr;   // ramp_64.wav
  c_Sound* rampB = nullptr;  // ramp_b_64.wav
  c_Sound* rampC = nullptr;  // ramp_c_64.wav
  c_Sound* saw = nullptr;    // saw_64.wav
  c_Sound* fx2b = nullptr;   // fx2b.wav
  c_Sound* tri = nullptr;    // tri_64.wav
  c_Sound* noise = nullptr;  // hnoise.wav
};

// The seven files' names in the data folder, in their fixed order.
std::vector<std::string> WaveformFiles();
// Loads the seven files from the data folder onto `device`, in their fixed
// order; FreeWaveforms deletes them again (before the device goes).
Waveforms LoadWaveforms(gxtkAudio& device);
void FreeWaveforms(gxtkAudio& device, Waveforms& waves);

// Waveform pair of a WAV parameter 1..7; false (outputs untouched) otherwise.
bool SelectWaveforms(const Waveforms& waves, int wav, c_Sound*& primary, c_Sound*& partner);

// Starts a note on `channel` and its partner channel + 4 of `device` (no
// effect without one): a cut halts both, a note above the highest is left
// out, volume digit 0 changes only the pitch.
void TriggerVoice(gxtkAudio* device, c_Sound* primary, c_Sound* partner, int semitones, int octave,
                  int channel, float pwm, int volumeDigit);

// Stops every note of the live sound: the song's voices and the previews.
// Defined by the live playback (player/live_playback.h).
void StopAllVoices();

// 2^(1/12) at single precision, used as a double.
constexpr double kPitchBase = 1.0594631433486938;
// The note code that plays a waveform at its own rate in octave 0: a note
// sounds kPitchBase^(code - kUnitPitchNote + 12 * octave).
constexpr int kUnitPitchNote = 24;
// An arpeggio offset is ARPn / kArpDivisor * AMT semitones.
constexpr float kArpDivisor = 15.0f;
// The partner channel runs PWM / kPwmDivisor above the primary's pitch.
constexpr float kPwmDivisor = 800.0f;
