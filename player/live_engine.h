// The sound side of live playback: the live Player, the editor's note
// preview and the channels of the tracker's device, driven by commands from
// the editor, with what the screen shows published back.
//
// Threads: the editor thread sends commands (Send), offers copies of the
// song (OfferSong, CollectSongs) and reads the published state (state()).
// Everything else belongs to the thread that makes the sound: the audio
// thread (Render, chunk by chunk) or, when the program runs without one (the
// in-process tests), the editor thread itself, which then executes each
// command at once and runs the ticks where its update used to
// (PlayerTickIfPlaying, StepPreviewIfIdle). The sound thread takes no lock
// and allocates nothing: commands and songs pass through fixed rings.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "player/played_song.h"
#include "player/player.h"
#include "player/spsc_queue.h"
#include "player/wake_signal.h"

class LoopbackDevice;

// The current instrument and note of the preview, as the editor has them.
struct PreviewSettings {
  int env = 0, e2p = 0, sweepAmount = 0, arpSpeed = 0, arp1 = 0, arp2 = 0;
  int noteCode = 0;  // of the last note key
  int octave = 0;    // the entry octave plus the last note's shift
  float pwm = 0;
  bool operator==(const PreviewSettings& o) const {
    return env == o.env && e2p == o.e2p && sweepAmount == o.sweepAmount && arpSpeed == o.arpSpeed &&
           arp1 == o.arp1 && arp2 == o.arp2 && noteCode == o.noteCode && octave == o.octave &&
           pwm == o.pwm;
  }
  bool operator!=(const PreviewSettings& o) const { return !(*this == o); }
};

// One command. New kinds go at the end of Kind, with their fields in the
// struct and their case in LiveEngine::Execute.
struct LiveCommand {
  enum Kind : uint8_t {
    kPlay,             // from position `a`, row `b`
    kStop,             // the song stops, its voices halt
    kLoopPattern,      // a != 0: the pattern at the position repeats
    kVoiceSwitch,      // voice a on (b != 0) or off
    kPreviewNote,      // semitones a, octave b on voice c, waveform pair d
    kRestartPreview,   // envelope, arpeggio and sweep of the preview from 0
    kPreviewSettings,  // preview
    kStopPreviews,     // the eight channels halt; the song, if playing, goes on
    kPlayLine,         // row `b` of position `a` alone, for one row's ticks, then rings out
    kVoiceNote,        // voice a plays note code b, instrument c, octave d, volume e as a row would
  };
  Kind kind = kStop;
  int a = 0, b = 0, c = 0, d = 0, e = 0;
  PreviewSettings preview;
};

// What the screen reads; written by the sound thread after each tick.
struct LiveState {
  std::atomic<bool> playing{false};
  std::atomic<int> position{0};
  std::atomic<int> row{0};
  std::atomic<int> tick{0};
  std::atomic<int> playedRow{-1};  // the row last played; -1 before the first
  std::atomic<float> level{0};     // peak of the last chunk, 0..1 and above
  std::atomic<int64_t> ticks{0};
  std::atomic<int64_t> droppedCommands{0};  // a full queue: counted by Send
};

class LiveEngine {
 public:
  // Plays on `audio`, mixed from `device` (null: the mix is someone else's,
  // Render is not used). Both outlive the engine.
  LiveEngine(gxtkAudio* audio, LoopbackDevice* device);
  ~LiveEngine();
  LiveEngine(const LiveEngine&) = delete;
  LiveEngine& operator=(const LiveEngine&) = delete;

  // Editor thread: without a sound thread the command runs at once; else
  // it is queued for the next chunk (false, counted, when the queue is full).
  bool Send(const LiveCommand& command);
  // Editor thread: hands over a copy of the song (owned by the engine from
  // here) for the next tick, and deletes the copies the sound thread has
  // finished with.
  void OfferSong(PlayedSong* song);
  void CollectSongs();
  const LiveState& state() const { return state_; }

  // Whether a sound thread runs Render; set before it starts.
  void SetThreaded(bool threaded) { threaded_ = threaded; }
  bool threaded() const { return threaded_; }

  // Sound thread: the next piece of the mix, as RenderTick cuts a tick
  // (player/tick_render.h: at most kMixPieceFrames, ending at a multiple of
  // that from the tick's start or at the tick's end); returns its frames.
  // Commands are taken at its start; ticks fall on their frames (864 or 865
  // apart).
  int RenderPiece(float* out);
  // Sound thread: a command waits to be taken.
  bool CommandWaiting() const { return !commands_.Empty(); }
  // Sound thread: sleeps until a command is sent (or WakeSoundThread is
  // called) or `timeout` has passed.
  void WaitForCommand(std::chrono::nanoseconds timeout) { wake_.Wait(timeout); }
  // Any thread: ends the sound thread's WaitForCommand now (to stop it).
  void WakeSoundThread() { wake_.Signal(); }

  // Without a sound thread, from the editor's update: one tick of the song
  // while it plays; one step of the preview (or of a line played alone)
  // while it does not.
  void PlayerTickIfPlaying();
  void StepPreviewIfIdle();

  // Sound thread (or the editor thread without one).
  Player& player() { return player_; }

 private:
  void Execute(const LiveCommand& command);
  void TakeOfferedSong();
  void Tick();
  void StepPreview();
  void TickLine();
  void Publish();

  gxtkAudio* audio_;
  LoopbackDevice* device_;
  bool threaded_ = false;
  Player player_;
  bool playing_ = false;
  // A line played alone (kPlayLine): its row's ticks left, then only the
  // voices' tick engine, so that a held envelope rings until a command ends it.
  bool lineRinging_ = false;
  int lineTicksLeft_ = 0;
  PlayedSong* song_;  // the copy playing; never null
  std::atomic<PlayedSong*> offered_{nullptr};
  SpscQueue<PlayedSong*, 16> finished_;  // sound thread -> editor thread
  SpscQueue<LiveCommand, 256> commands_;
  WakeSignal wake_;  // posted with each command queued
  LiveState state_;

  // The preview's state between its steps.
  PreviewSettings preview_;
  c_Sound* previewPrimary_ = nullptr;
  c_Sound* previewPartner_ = nullptr;
  float previewEnvLevel_ = 0, previewE2pLevel_ = 0, previewArpOffset_ = 0;
  int previewArpSpeed_ = 0, previewArpTick_ = 0, previewPwmTick_ = 0, previewPwmPeriod_ = 0;
  int previewPwmDirection_ = 0;

  // The grid of ticks in Render: frames mixed so far and where the next
  // tick falls; the preview's step taken at a command on this very frame
  // stands for the tick's.
  int64_t frame_ = 0;
  int64_t tickIndex_ = 0;
  int64_t tickFrame_ = 0;  // where the current tick began
  int64_t nextTickFrame_ = 0;
  int64_t previewSteppedAt_ = -1;
};
