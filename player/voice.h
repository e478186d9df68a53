// The four voices: what a row does to a voice, the note trigger, and the
// per-tick instrument engine that shapes gain and pitch of the voice's two
// channels (voice v on channel v, its partner waveform on channel v + 4).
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

extern Voice voices[kVoices + 1];  // 1..4

// The seven waveforms, loaded by the application at start (null if missing).
struct Waveforms {
  c_Sound* ramp = nullptr;   // ramp_64.wav
  c_Sound* rampB = nullptr;  // ramp_b_64.wav
  c_Sound* rampC = nullptr;  // ramp_c_64.wav
  c_Sound* saw = nullptr;    // saw_64.wav
  c_Sound* fx2b = nullptr;   // fx2b.wav
  c_Sound* tri = nullptr;    // tri_64.wav
  c_Sound* noise = nullptr;  // hnoise.wav
};
extern Waveforms waveforms;

// The seven files' names in the data folder, in their fixed order.
std::vector<std::string> WaveformFiles();
// Loads the seven files with LoadSoundFile in their fixed order.
void LoadWaveforms();

// Waveform pair of a WAV parameter 1..7; false (outputs untouched) otherwise.
bool SelectWaveforms(int wav, c_Sound*& primary, c_Sound*& partner);

// Start-up values of the four voices (all zero).
void InitVoiceGlobals();

void TriggerVoice(c_Sound* primary, c_Sound* partner, int semitones, int octave, int channel,
                  float pwm, int volumeDigit);
void ApplyRow(int voice, int code, int instrument, int volume, int octave);
void TickVoice(int voice);
// Runs the tick engine of the four voices stage by stage, channels in the
// order 1, 5, 2, 6, 3, 7, 4, 8.
void TickAllVoices();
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
