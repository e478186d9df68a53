/*
 * Renders the song tick by tick through an OpenAL loopback device and hands it out in pieces of
 * whatever size the caller asks for. Create works out the length in ticks and frames, and brings
 * the player up to the first row. Render then drains pending_, calling MixNextTick when it runs
 * dry, and applies the fade. Each entry point binds the device's context first, because the audio
 * calls depend on it.
 */
#include "render/song_renderer.h"

#include <algorithm>
#include <cmath>

#include "audio/gxtk_audio.h"
#include "player/sequencer.h"
#include "player/tick_render.h"
#include "song/song.h"

std::unique_ptr<SongRenderer> SongRenderer::Create(const RenderSettings& settings,
                                                   std::string* error) {
  const int64_t passTicks = static_cast<int64_t>(RowsInOnePass()) * std::max(ticksPerRow, 0);
  if (passTicks == 0) {
    if (error) *error = "the song is empty (length 0): nothing to render";
    return nullptr;
  }
  std::unique_ptr<LoopbackDevice> device =
      LoopbackDevice::Open(settings.rate, settings.limiter, error);
  if (!device) return nullptr;

  std::unique_ptr<SongRenderer> renderer(new SongRenderer());
  SongRenderer& r = *renderer;
  r.settings_ = settings;
  r.device_ = std::move(device);
  const int64_t fadeTicks = std::llround(settings.fadeSeconds * kTicksPerSecond);
  // The fade adds whole ticks after the last pass, during which the player keeps running.
  r.totalTicks_ = passTicks * settings.loops + fadeTicks;
  r.totalFrames_ = FramesBeforeTick(r.totalTicks_, settings.rate);
  r.fadeStart_ = FramesBeforeTick(passTicks * settings.loops, settings.rate);
  r.toSkip_ = r.device_->latencyFrames();

  // OpenAL calls act on this thread's current context: the device's own
  // while the renderer works, whatever the thread had before.
  LoopbackDevice::Binding bound(*r.device_);
  r.audio_ = std::make_unique<gxtkAudio>(*r.device_);
  r.song_.Take();
  r.player_.song = &r.song_;
  r.player_.audio = r.audio_.get();
  r.player_.waveforms = LoadWaveforms(*r.audio_);
  for (int v = 1; v <= kVoices; ++v) {
    r.player_.voiceEnable[v] = settings.soloVoice == 0 || settings.soloVoice == v ? 1.0f : 0.0f;
  }
  // The start of playback from position 0, then the lead-in ticks before
  // the first row, which sound nothing and are not written.
  r.player_.Start(0, 0);
  for (int tick = 0; tick < ticksPerRow; ++tick) r.player_.Tick();
  r.pending_.reserve(static_cast<size_t>(settings.rate / kTicksPerSecond + 1));
  return renderer;
}

SongRenderer::~SongRenderer() {
  LoopbackDevice::Binding bound(*device_);
  // The waveforms are freed through audio_, so they must go before it, with the device's context
  // still bound.
  FreeWaveforms(*audio_, player_.waveforms);
  audio_.reset();
}

void SongRenderer::MixNextTick() {
  if (ticksDone_ < totalTicks_) {
    pending_.resize(static_cast<size_t>(FramesOfTick(ticksDone_, settings_.rate)));
    RenderTick(player_, *device_, ticksDone_, pending_.data());
    ++ticksDone_;
  } else {
    // After the last tick only the limiter's delay is left to flush.
    pending_.resize(static_cast<size_t>(std::max(device_->latencyFrames(), 1)));
    device_->Render(pending_.data(), static_cast<int>(pending_.size()));
  }
  // Drops the device's delay from the front. With 500 frames to skip, a tick of 300 is dropped
  // whole and the next loses 200.
  pendingAt_ = std::min(pending_.size(), static_cast<size_t>(toSkip_));
  toSkip_ -= static_cast<int>(pendingAt_);
}

int SongRenderer::Render(float* out, int capacity) {
  LoopbackDevice::Binding bound(*device_);
  int written = 0;
  while (written < capacity && framesDone_ < totalFrames_) {
    if (pendingAt_ >= pending_.size()) {
      MixNextTick();
      // Goes round again because the new tick may have been skipped entirely.
      continue;
    }
    const int64_t left = totalFrames_ - framesDone_;
    const int count = static_cast<int>(
        std::min<int64_t>({static_cast<int64_t>(capacity - written),
                           static_cast<int64_t>(pending_.size() - pendingAt_), left}));
    std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(pendingAt_), count, out + written);
    for (int i = 0; i < count; ++i) {
      const int64_t frame = framesDone_ + i;
      if (frame < fadeStart_) continue;
      const double fadeFrames = static_cast<double>(totalFrames_ - fadeStart_);
      // Falls in a straight line to 0 on the last frame: a fade of 4 frames scales by 0.75, 0.5,
      // 0.25 and 0. Without a fade, fadeStart_ equals totalFrames_, so the division is never
      // reached.
      out[written + i] *= static_cast<float>((totalFrames_ - 1 - frame) / fadeFrames);
    }
    pendingAt_ += static_cast<size_t>(count);
    framesDone_ += count;
    written += count;
  }
  return written;
}
