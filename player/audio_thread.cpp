#include "player/audio_thread.h"

#include <AL/alc.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>

#include "audio/loopback_device.h"
#include "audio/output_stream.h"
#include "player/live_engine.h"
#include "player/tick_render.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Silent frames in a row after which the output rests (two seconds): the
// device is paused, so that neither it nor the thread mixes zeros.
constexpr int64_t kSilenceBeforeRest = 2 * 44100;
// Pieces queued beyond the output's mixing period at first: room for the
// output's own mixing thread to be late by about 20 ms (it then mixes the
// periods it missed at once). Each piece is heard that much later after a
// key, but with two the live tests heard breaks on a busy machine.
constexpr int kStartPieces = 4;
// Pieces the queue may grow by after underruns (about 46 ms more at most).
constexpr int kMaxExtraPieces = 8;
// How long the thread sleeps between looks at the output's queue while it
// plays (a command wakes it at once).
constexpr milliseconds kPlayingWait(2);
// How long a resting output sleeps between looks at whether its device is
// still there (a command wakes it at once).
constexpr milliseconds kRestingWait(1000);
// Without a device: how often the song's unheard mix catches up with the
// clock, and how often the device is looked for.
constexpr milliseconds kLostWait(10);
constexpr milliseconds kReconnectEvery(1000);

// Frames the output device mixes at a time (its period): the queue must hold
// more than that when it takes them.
int OutputPeriod(const OutputStream& output) {
  ALCint refresh = 0;
  alcGetIntegerv(static_cast<ALCdevice*>(output.device()), ALC_REFRESH, 1, &refresh);
  return refresh > 0 ? 44100 / refresh : 1024;
}

}  // namespace

AudioThread::AudioThread(LiveEngine& engine, OutputStream& output, LoopbackDevice& loopback)
    : engine_(engine), output_(output), loopback_(loopback), piece_(kMixPieceFrames) {
  target_.store(FreshTarget(), std::memory_order_relaxed);
  maxTarget_ = FreshTarget() + kMaxExtraPieces * kMixPieceFrames;
  engine_.SetThreaded(true);
  thread_ = std::thread([this] { Run(); });
}

AudioThread::~AudioThread() {
  stop_.store(true, std::memory_order_release);
  engine_.WakeSoundThread();
  thread_.join();
}

int AudioThread::FreshTarget() const {
  return OutputPeriod(output_) + kStartPieces * kMixPieceFrames;
}

void AudioThread::Run() {
  // A low real-time priority where the system grants one (root, or a user
  // with an RTPRIO limit), so that a busy machine does not starve the
  // sound; an ordinary thread elsewhere.
  sched_param priority{};
  priority.sched_priority = 5;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
  LoopbackDevice::Binding bound(loopback_);
  output_.Wake();
  while (!stop_.load(std::memory_order_acquire)) {
    if (connected_.load(std::memory_order_relaxed) && !output_.Connected()) Lose();
    if (connected_.load(std::memory_order_relaxed)) {
      Feed();
    } else {
      FeedNothing();
    }
  }
}

bool AudioThread::Resting() const { return silent_ >= kSilenceBeforeRest; }

int AudioThread::MixPiece() {
  const int frames = engine_.RenderPiece(piece_.data());
  const bool quiet = engine_.state().level.load(std::memory_order_relaxed) == 0.0f &&
                     !engine_.state().playing.load(std::memory_order_relaxed);
  silent_ = quiet ? silent_ + frames : 0;
  return frames;
}

void AudioThread::Feed() {
  if (Resting()) {
    // Nothing sounds and nothing is mixed until a command.
    if (!engine_.CommandWaiting()) {
      engine_.WaitForCommand(kRestingWait);
      return;
    }
    output_.Wake();
    silent_ = 0;
    started_ = false;
  }
  int queued = output_.QueuedFrames();
  const bool playing = output_.Playing();
  int target = target_.load(std::memory_order_relaxed);
  if (started_ && !playing) {
    // Starved (a busy machine): play on from where it stopped, with one
    // piece more queued from now on.
    underruns_.fetch_add(1, std::memory_order_relaxed);
    target = std::min(target + kMixPieceFrames, maxTarget_);
    target_.store(target, std::memory_order_relaxed);
  }
  while (queued < target) {
    const int frames = MixPiece();
    output_.Queue(piece_.data(), frames);
    queued += frames;
  }
  if (Resting()) {
    output_.Rest();
    started_ = false;
    return;
  }
  if (!playing) {
    output_.Play();
    started_ = true;
  }
  // Sleeping longer while the output plays (half of what is queued beyond
  // its period) misplaced notes recorded while playing on a busy machine.
  engine_.WaitForCommand(kPlayingWait);
}

void AudioThread::FeedNothing() {
  const Clock::time_point now = Clock::now();
  if (now >= nextAttempt_) {
    if (output_.Reconnect()) {
      Regain();
      return;
    }
    nextAttempt_ = now + kReconnectEvery;
  }
  // The song keeps its time, unheard: what the device would have played by
  // now is mixed and dropped. In silence that is skipped until a command.
  const int64_t due = std::chrono::duration_cast<nanoseconds>(now - lostAt_).count() *
                      loopback_.rate() / 1000000000;
  while (mixedWhileLost_ < due) {
    if (Resting() && !engine_.CommandWaiting()) {
      mixedWhileLost_ = due;
      break;
    }
    mixedWhileLost_ += MixPiece();
  }
  engine_.WaitForCommand(std::min<nanoseconds>(kLostWait, nextAttempt_ - now));
}

void AudioThread::Lose() {
  connected_.store(false, std::memory_order_relaxed);
  std::fprintf(stderr, "Sound device lost: playing on silently until it is back\n");
  lostAt_ = Clock::now();
  mixedWhileLost_ = 0;
  nextAttempt_ = lostAt_ + kReconnectEvery;
}

void AudioThread::Regain() {
  std::fprintf(stderr, "Sound device back\n");
  target_.store(FreshTarget(), std::memory_order_relaxed);
  maxTarget_ = FreshTarget() + kMaxExtraPieces * kMixPieceFrames;
  started_ = false;
  // A fresh device plays at once; in silence it rests as the lost one did.
  if (Resting()) output_.Rest();
  connected_.store(true, std::memory_order_relaxed);
}
