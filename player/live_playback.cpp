/*
 * Owns the single live engine and, once started, the thread that mixes it, and turns the editor's
 * wishes into commands and song copies for that engine. Live() comes first in most calls here: it
 * builds the engine on demand and rebuilds it when audioDevice changes, which also clears the
 * record of what was sent. After that, songs go through OfferSong and switches or stops through
 * Send, while direct writes to the player are kept for the time before a thread runs.
 */
#include "player/live_playback.h"

#include <memory>

#include "audio/gxtk_audio.h"
#include "audio/loopback_device.h"
#include "audio/output_stream.h"
#include "audio/tick_frames.h"
#include "player/audio_thread.h"

namespace {

struct LiveSide {
  gxtkAudio* device = nullptr;
  std::unique_ptr<LiveEngine> engine;
  std::unique_ptr<AudioThread> thread;
  PlayedSong lastOffered;
  bool offeredOnce = false;
  // The switch values the engine is taken to have, compared in SyncLivePlayback so that an
  // unchanged switch costs no command.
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
    // The thread holds a reference to the engine, so it has to end before the engine is destroyed.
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
  // With a thread running, the player belongs to that thread and the commands above must do;
  // without one its fields can be set here directly.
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
  // offeredOnce forces the first offer to a new engine, even when lastOffered still equals the
  // song from the engine before.
  if (live.offeredOnce && live.lastOffered.MatchesSong()) {
    engine.CollectSongs();
    return;
  }
  live.lastOffered.Take();
  live.offeredOnce = true;
  // The engine gets a heap copy of its own; lastOffered stays on the editor's side for the next
  // comparison.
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
    // A refused command leaves sentEnable as it was, so the next call tries again. The editor's
    // own value is stored: 0.5 goes out as 1 but is remembered as 0.5, and so is not sent twice.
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
  // The old player was copied above because replacing the engine destroys it.
  live.engine->player().waveforms = previous.waveforms;
  live.engine->player().voiceEnable[0] = previous.voiceEnable[0];
  // Taken from sentEnable, so a switch already sent counts even if the old player had not applied
  // it.
  for (int v = 1; v <= kVoices; ++v) live.engine->player().voiceEnable[v] = live.sentEnable[v];
  live.offeredOnce = false;
  PublishLiveSong();
  live.thread = std::make_unique<AudioThread>(*live.engine, *output, *loopback);
}

void UseNoAudioThread() { State().noThread = true; }

double OutputDelayTicks() {
  const LiveSide& live = State();
  if (!live.thread || !live.device || !live.device->loopback()) return 0;
  // With 800 frames per tick, a target of 1600 frames is a delay of 2 ticks.
  const double framesPerTick =
      static_cast<double>(live.device->loopback()->rate()) / kTicksPerSecond;
  return live.thread->targetFrames() / framesPerTick;
}

int64_t AudioUnderruns() {
  const LiveSide& live = State();
  return live.thread ? live.thread->underruns() : 0;
}

bool SoundDeviceConnected() {
  const LiveSide& live = State();
  return !live.thread || live.thread->connected();
}

void KeepSongPlaying(bool keep) { State().keepSong = keep; }

void StopAllVoices() {
  if (State().keepSong) return;
  LiveCommand stop;
  stop.kind = LiveCommand::kStop;
  Live().Send(stop);
}
