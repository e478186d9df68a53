#include "player/live_playback.h"

#include <AL/alc.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "audio/gxtk_audio.h"
#include "audio/loopback_device.h"
#include "audio/output_stream.h"
#include "audio/tick_frames.h"
#include "player/tick_render.h"

namespace {

// How long the audio thread sleeps between looks at the output's queue, and
// between looks for a command while the output rests.
constexpr auto kPoll = std::chrono::milliseconds(2);
constexpr auto kRestingPoll = std::chrono::milliseconds(10);
// Silent frames in a row after which the output rests (two seconds): the
// device is paused, so that neither it nor the thread mixes zeros.
constexpr int64_t kSilenceBeforeRest = 2 * 44100;
// Pieces queued beyond the output's mixing period at first: room for the
// output's own mixing thread to be late by about 20 ms (it then mixes the
// periods it missed at once).
constexpr int kStartPieces = 4;
// Pieces the queue may grow by after underruns (about 46 ms more at most).
constexpr int kMaxExtraPieces = 8;

// Frames the output device mixes at a time (its period): the queue must hold
// more than that when it takes them.
int OutputPeriod(const OutputStream& output) {
  ALCint refresh = 0;
  alcGetIntegerv(static_cast<ALCdevice*>(output.device()), ALC_REFRESH, 1, &refresh);
  return refresh > 0 ? 44100 / refresh : 1024;
}

// The audio thread: owns the engine's sound side, the loopback device's
// mixing and the output stream from its start to its end.
class AudioThread {
 public:
  AudioThread(LiveEngine& engine, OutputStream& output, LoopbackDevice& loopback)
      : engine_(engine), output_(output), loopback_(loopback) {
    target_ = OutputPeriod(output) + kStartPieces * kMixPieceFrames;
    maxTarget_ = target_ + kMaxExtraPieces * kMixPieceFrames;
    engine_.SetThreaded(true);
    thread_ = std::thread([this] { Run(); });
  }
  ~AudioThread() {
    stop_.store(true, std::memory_order_release);
    thread_.join();
  }
  int64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
  int targetFrames() const { return target_; }

 private:
  void Run() {
    // A low real-time priority where the system grants one (root, or a
    // user with an RTPRIO limit), so that a busy machine does not starve
    // the sound; an ordinary thread elsewhere.
    sched_param priority{};
    priority.sched_priority = 5;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
    LoopbackDevice::Binding bound(loopback_);
    std::vector<float> piece(kMixPieceFrames);
    output_.Wake();
    bool started = false;
    int64_t silent = 0;
    while (!stop_.load(std::memory_order_acquire)) {
      if (silent >= kSilenceBeforeRest) {
        // Resting: nothing sounds and nothing is mixed until a command.
        if (!engine_.CommandWaiting()) {
          std::this_thread::sleep_for(kRestingPoll);
          continue;
        }
        output_.Wake();
        silent = 0;
        started = false;
      }
      int queued = output_.QueuedFrames();
      const bool playing = output_.Playing();
      if (started && !playing) {
        // Starved (a busy machine): play on from where it stopped, with one
        // piece more queued from now on.
        underruns_.fetch_add(1, std::memory_order_relaxed);
        target_ = std::min(target_ + kMixPieceFrames, maxTarget_);
      }
      while (queued < target_) {
        const int frames = engine_.RenderPiece(piece.data());
        output_.Queue(piece.data(), frames);
        queued += frames;
        const bool quiet = engine_.state().level.load(std::memory_order_relaxed) == 0.0f &&
                           !engine_.state().playing.load(std::memory_order_relaxed);
        silent = quiet ? silent + frames : 0;
      }
      if (silent >= kSilenceBeforeRest) {
        output_.Rest();
        started = false;
        continue;
      }
      if (!playing) {
        output_.Play();
        started = true;
      }
      std::this_thread::sleep_for(kPoll);
    }
  }

  LiveEngine& engine_;
  OutputStream& output_;
  LoopbackDevice& loopback_;
  int target_ = 0;  // frames kept queued
  int maxTarget_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> underruns_{0};
  std::thread thread_;
};

struct LiveSide {
  gxtkAudio* device = nullptr;
  std::unique_ptr<LiveEngine> engine;
  std::unique_ptr<AudioThread> thread;
  PlayedSong lastOffered;
  bool offeredOnce = false;
  float sentEnable[kVoices + 1] = {1, 1, 1, 1, 1};
  bool noThread = false;
  bool waveformsLoaded = false;
  bool keepSong = false;
};

// Made once and never destroyed: the audio thread is ended by the device's
// close (gxtkAudio::HandOverOutput), and what the engine holds stays
// reachable to the end of the process.
LiveSide& State() {
  static LiveSide* live = new LiveSide();
  return *live;
}

void StopThread() { State().thread.reset(); }

}  // namespace

LiveEngine& Live() {
  LiveSide& live = State();
  if (!live.engine || live.device != audioDevice) {
    live.thread.reset();
    live.engine.reset();
    live.device = audioDevice;
    live.engine = std::make_unique<LiveEngine>(audioDevice, nullptr);
    live.offeredOnce = false;
    live.waveformsLoaded = false;
    for (float& e : live.sentEnable) e = 1;
  }
  return *live.engine;
}

Player& LivePlayer() { return Live().player(); }

void ResetLivePlayer() {
  LiveEngine& engine = Live();
  LiveCommand stop;
  stop.kind = LiveCommand::kStop;
  engine.Send(stop);
  for (int v = 1; v <= kVoices; ++v) {
    LiveCommand on;
    on.kind = LiveCommand::kVoiceSwitch;
    on.a = v;
    on.b = 1;
    engine.Send(on);
    State().sentEnable[v] = 1;
  }
  if (!engine.threaded()) {
    Player& player = engine.player();
    player.ResetVoices();
    player.tickCounter = 0;
    player.currentRow = 0;
    player.patternOffset = 0;
    player.songPosition = 0;
    player.loopPattern = false;
  }
}

void LoadLiveWaveforms() {
  LiveEngine& engine = Live();
  LiveSide& live = State();
  if (live.waveformsLoaded || !live.device || engine.threaded()) return;
  Player& player = engine.player();
  FreeWaveforms(*live.device, player.waveforms);
  player.waveforms = LoadWaveforms(*live.device);
  live.waveformsLoaded = true;
}

void PublishLiveSong() {
  LiveEngine& engine = Live();
  LiveSide& live = State();
  if (live.offeredOnce && live.lastOffered.MatchesSong()) {
    engine.CollectSongs();
    return;
  }
  live.lastOffered.Take();
  live.offeredOnce = true;
  engine.OfferSong(new PlayedSong(live.lastOffered));
}

void SyncLivePlayback(const float* voiceEnable, bool playing) {
  LiveEngine& engine = Live();
  LiveSide& live = State();
  for (int v = 1; v <= kVoices; ++v) {
    if (voiceEnable[v] == live.sentEnable[v]) continue;
    LiveCommand command;
    command.kind = LiveCommand::kVoiceSwitch;
    command.a = v;
    command.b = voiceEnable[v] != 0 ? 1 : 0;
    if (engine.Send(command)) live.sentEnable[v] = voiceEnable[v];
  }
  if (!playing && engine.state().playing.load(std::memory_order_relaxed)) {
    LiveCommand stop;
    stop.kind = LiveCommand::kStop;
    engine.Send(stop);
  }
}

void StartAudioThread() {
  LiveEngine& engine = Live();
  LiveSide& live = State();
  if (live.thread || live.noThread || !live.device) return;
  LoopbackDevice* loopback = live.device->loopback();
  OutputStream* output = live.device->HandOverOutput(StopThread);
  if (!output || !loopback) return;
  // The engine mixes from here on: made anew on the loopback device, with
  // the waveforms and the state of the one before.
  Player previous = engine.player();
  live.engine = std::make_unique<LiveEngine>(live.device, loopback);
  live.engine->player().waveforms = previous.waveforms;
  live.engine->player().voiceEnable[0] = previous.voiceEnable[0];
  for (int v = 1; v <= kVoices; ++v) live.engine->player().voiceEnable[v] = live.sentEnable[v];
  live.offeredOnce = false;
  PublishLiveSong();
  live.thread = std::make_unique<AudioThread>(*live.engine, *output, *loopback);
}

void UseNoAudioThread() { State().noThread = true; }

double OutputDelayTicks() {
  const LiveSide& live = State();
  if (!live.thread || !live.device || !live.device->loopback()) return 0;
  const double framesPerTick =
      static_cast<double>(live.device->loopback()->rate()) / kTicksPerSecond;
  return live.thread->targetFrames() / framesPerTick;
}

int64_t AudioUnderruns() {
  const LiveSide& live = State();
  return live.thread ? live.thread->underruns() : 0;
}

void KeepSongPlaying(bool keep) { State().keepSong = keep; }

void StopAllVoices() {
  if (State().keepSong) return;
  LiveCommand stop;
  stop.kind = LiveCommand::kStop;
  Live().Send(stop);
}
