// The tracker's live playback, as the editor sees it: a LiveEngine on the
// tracker's audio device (audioDevice: voices on its loopback device, mixed
// to its output stream) and, once started, the audio thread that makes the
// sound (player/audio_thread.h), so that neither a slow frame nor a blocked
// main loop is heard and a command is taken within a piece. The offline
// renderers own players of their own and never touch this one.
//
// Editor thread (the main thread) for every function here.
#pragma once

#include <cstdint>

#include "player/live_engine.h"

// The engine of the current audioDevice (made anew when that changes).
LiveEngine& Live();
// The live player itself: only without an audio thread (tests).
Player& LivePlayer();
// Start values: the song stopped, voices zero and on.
void ResetLivePlayer();
// Loads the seven waveforms onto the live device, once per device.
void LoadLiveWaveforms();
// Hands the song in memory to the live player when it changed since the
// last call: it plays the edit from its next tick.
void PublishLiveSong();
// The voice switches and the transport as the editor has them: a switch
// that changed is sent, and a song playing while the editor is not in
// Playing is stopped.
void SyncLivePlayback(const float* voiceEnable, bool playing);

// While set, StopAllVoices (the editor's keys that silence previews) leaves
// the song and its voices alone: the editor's steps run while the song plays.
void KeepSongPlaying(bool keep);

// Starts the audio thread (once; nothing without an output device). Until
// then, and for good after UseNoAudioThread, the editor's update runs the
// ticks and the main loop mixes them (the in-process tests).
void StartAudioThread();
void UseNoAudioThread();
// How far what the output plays lags behind the ticks the engine has
// published, in ticks: the audio thread's queue; 0 without one.
double OutputDelayTicks();
// Underruns of the audio thread so far: the output ran dry and started again.
int64_t AudioUnderruns();
// False while the audio thread has lost its output device (the sound
// server went away, the card was unplugged) and has not opened one again.
bool SoundDeviceConnected();
