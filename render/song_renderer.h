// Renders the song in memory to samples, tick-exactly: a Player of its own
// (voices, position, waveforms) drives a gxtkAudio on a LoopbackDevice, and
// after each player tick exactly that tick's frames are mixed
// (player/tick_render.h). At `rate`
// frames per second tick k ends at frame floor((k + 1) * rate / 51), so
// every tick is 864 or 865 frames long at 44 100 Hz and 51 ticks are
// exactly one second.
//
// What is written starts at the tick on which the first row sounds (the
// sequencer's lead-in ticks run but are not written) and holds `loops`
// passes through the song (RowsInOnePass() x ticksPerRow ticks each), then
// `fadeSeconds` more of the song fading linearly to silence. The limiter's
// look-ahead delay is taken out, so notes start on their ticks either way.
//
// Used by the export job (song_export.h) on the main thread. Reads the song
// model and never writes it; it shares nothing with the live playback, whose
// player and devices are left alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/loopback_device.h"
#include "audio/tick_frames.h"
#include "player/player.h"

struct RenderSettings {
  int loops = 1;
  double fadeSeconds = 0;
  int rate = 44100;
  bool limiter = true;
  int soloVoice = 0;  // 1..4: only that voice sounds (a stem); 0: the mix
};

class SongRenderer {
 public:
  // Null with a reason when the song plays nothing (length 0) or no
  // loopback device can be opened.
  static std::unique_ptr<SongRenderer> Create(const RenderSettings& settings, std::string* error);
  ~SongRenderer();
  SongRenderer(const SongRenderer&) = delete;
  SongRenderer& operator=(const SongRenderer&) = delete;

  int64_t totalFrames() const { return totalFrames_; }
  int64_t framesDone() const { return framesDone_; }
  bool done() const { return framesDone_ >= totalFrames_; }
  int rate() const { return settings_.rate; }

  // Renders the next frames into out, at most `capacity`; returns how many
  // (0 once done).
  int Render(float* out, int capacity);

 private:
  SongRenderer() = default;
  // Runs one player tick (or none after the last) and mixes its frames into
  // pending_.
  void MixNextTick();

  RenderSettings settings_;
  std::unique_ptr<LoopbackDevice> device_;
  std::unique_ptr<gxtkAudio> audio_;  // on device_; destroyed before it
  PlayedSong song_;                   // the song as it was at Create
  Player player_;
  int64_t totalTicks_ = 0;
  int64_t ticksDone_ = 0;
  int64_t totalFrames_ = 0;
  int64_t fadeStart_ = 0;
  int64_t framesDone_ = 0;
  int toSkip_ = 0;  // limiter delay still to drop
  std::vector<float> pending_;
  size_t pendingAt_ = 0;
};
