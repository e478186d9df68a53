// The thread that makes the live sound: it owns the engine's sound side,
// the loopback device's mixing and the output stream from its start to its
// end. It renders ahead by what the output device has played, in pieces of
// at most kMixPieceFrames (player/tick_render.h), keeping the output's
// mixing period and four pieces queued (one piece more after each underrun,
// up to eight more). Between refills it sleeps: 2 ms while the output
// plays, up to a second while it rests, and a command wakes it at once. After two seconds of
// silence the output rests until the next command.
//
// A lost output device (the sound server went away, the card was
// unplugged) is said once on standard error; the song goes on unheard at
// its own pace, and the default output device is opened again about once a
// second until that works.
//
// Threads: made and destroyed by the editor thread, which also reads
// underruns(), targetFrames() and connected(); everything else runs on the
// thread itself.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

class LiveEngine;
class LoopbackDevice;
class OutputStream;

class AudioThread {
 public:
  AudioThread(LiveEngine& engine, OutputStream& output, LoopbackDevice& loopback);
  // Stops the thread at once (it may be asleep) and waits for it.
  ~AudioThread();
  AudioThread(const AudioThread&) = delete;
  AudioThread& operator=(const AudioThread&) = delete;

  int64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
  // Frames kept queued on the output.
  int targetFrames() const { return target_.load(std::memory_order_relaxed); }
  // False from the loss of the output device until it could be opened again.
  bool connected() const { return connected_.load(std::memory_order_relaxed); }

 private:
  using Clock = std::chrono::steady_clock;

  void Run();
  // One round with the device: refills its queue and sleeps until it is due
  // for more (or rests it after long silence).
  void Feed();
  // One round without it: mixes, unheard, what it would have played by now,
  // tries to open it again when that is due, and sleeps a little.
  void FeedNothing();
  void Lose();
  void Regain();
  int FreshTarget() const;
  // Mixes one piece and keeps count of the silence; returns its frames.
  int MixPiece();
  bool Resting() const;

  LiveEngine& engine_;
  OutputStream& output_;
  LoopbackDevice& loopback_;
  std::vector<float> piece_;
  std::atomic<int> target_{0};
  int maxTarget_ = 0;
  bool started_ = false;  // the output was told to play since it last rested
  int64_t silent_ = 0;    // frames of silence mixed in a row
  // While the device is lost: since when, frames mixed since then, and
  // when to try to open it again.
  Clock::time_point lostAt_;
  int64_t mixedWhileLost_ = 0;
  Clock::time_point nextAttempt_;
  std::atomic<bool> connected_{true};
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> underruns_{0};
  std::thread thread_;
};
