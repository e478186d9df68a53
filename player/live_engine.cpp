#include "player/live_engine.h"

#include <algorithm>
#include <cmath>

#include "audio/gxtk_audio.h"
#include "audio/loopback_device.h"
#include "audio/tick_frames.h"
#include "player/tick_render.h"

namespace {

// Channels in the order the player sets them: each primary, then its partner.
constexpr int kChannelOrder[] = {1, 5, 2, 6, 3, 7, 4, 8};

}  // namespace

LiveEngine::LiveEngine(gxtkAudio* audio, LoopbackDevice* device)
    : audio_(audio), device_(device), player_(audio), song_(new PlayedSong()) {
  player_.song = song_;
}

LiveEngine::~LiveEngine() {
  CollectSongs();
  delete offered_.exchange(nullptr);
  delete song_;
}

bool LiveEngine::Send(const LiveCommand& command) {
  if (!threaded_) {
    Execute(command);
    return true;
  }
  if (commands_.Push(command)) {
    wake_.Signal();
    return true;
  }
  state_.droppedCommands.fetch_add(1, std::memory_order_relaxed);
  return false;
}

void LiveEngine::OfferSong(PlayedSong* song) {
  // A copy the sound thread has not taken yet was never seen: it goes.
  delete offered_.exchange(song, std::memory_order_acq_rel);
  if (!threaded_) TakeOfferedSong();
  CollectSongs();
}

void LiveEngine::CollectSongs() {
  PlayedSong* done = nullptr;
  while (finished_.Pop(done)) delete done;
}

void LiveEngine::TakeOfferedSong() {
  if (!finished_.HasRoom()) return;  // taken at a later tick
  PlayedSong* offered = offered_.exchange(nullptr, std::memory_order_acq_rel);
  if (!offered) return;
  finished_.Push(song_);
  song_ = offered;
  player_.song = song_;
}

void LiveEngine::Execute(const LiveCommand& c) {
  switch (c.kind) {
    case LiveCommand::kPlay:
      TakeOfferedSong();
      player_.Start(c.a, c.b);
      playing_ = true;
      lineRinging_ = false;
      break;
    case LiveCommand::kStop:
      player_.StopAllVoices();
      playing_ = false;
      lineRinging_ = false;
      break;
    case LiveCommand::kLoopPattern: player_.loopPattern = c.a != 0; break;
    case LiveCommand::kVoiceSwitch:
      if (c.a >= 1 && c.a <= kVoices) player_.voiceEnable[c.a] = c.b != 0 ? 1.0f : 0.0f;
      break;
    case LiveCommand::kPreviewNote: {
      lineRinging_ = false;  // the preview takes the channels over
      // A waveform number outside 1..7 keeps the pair of the last note.
      SelectWaveforms(player_.waveforms, c.d, previewPrimary_, previewPartner_);
      TriggerVoice(audio_, previewPrimary_, previewPartner_, c.a, c.b, c.c, preview_.pwm, 1);
      if (threaded_) {
        // The note sounds from this chunk with its first step taken, as it
        // did in the update that typed it; the step of a tick on this very
        // frame is this one.
        StepPreview();
        previewSteppedAt_ = frame_;
      }
      break;
    }
    case LiveCommand::kRestartPreview:
      previewEnvLevel_ = 0;
      previewPwmTick_ = 0;
      previewArpTick_ = 0;
      break;
    case LiveCommand::kPreviewSettings: preview_ = c.preview; break;
    case LiveCommand::kStopPreviews:
      player_.StopAllVoices();
      lineRinging_ = false;
      break;
    case LiveCommand::kPlayLine:
      if (playing_) break;  // the song has the voices
      TakeOfferedSong();
      player_.Start(c.a, c.b);
      // The row plays on the first tick and sounds for one row's ticks.
      player_.tickCounter = song_->ticksPerRow;
      lineTicksLeft_ = std::max(1, song_->ticksPerRow);
      lineRinging_ = true;
      break;
    case LiveCommand::kVoiceNote:
      // The song's own voice takes the note: its instrument, envelope and
      // effects run on with the song's ticks.
      if (playing_) player_.ApplyRow(c.a, c.b, c.c, c.e, c.d);
      break;
  }
  Publish();
}

void LiveEngine::PlayerTickIfPlaying() {
  if (threaded_ || !playing_) return;
  TakeOfferedSong();
  player_.Tick();
  Publish();
}

void LiveEngine::StepPreviewIfIdle() {
  if (threaded_ || playing_) return;
  if (lineRinging_) {
    TickLine();
    Publish();
  } else {
    StepPreview();
  }
}

void LiveEngine::TickLine() {
  if (lineTicksLeft_ > 0) {
    player_.Tick();
    --lineTicksLeft_;
  } else {
    player_.TickAllVoices();  // no further row
  }
}

void LiveEngine::Tick() {
  if (playing_) {
    TakeOfferedSong();
    player_.Tick();
  } else if (lineRinging_) {
    TickLine();
  } else if (previewSteppedAt_ != frame_) {
    StepPreview();
  }
  Publish();
}

int LiveEngine::RenderPiece(float* out) {
  LiveCommand command;
  while (commands_.Pop(command)) Execute(command);
  if (frame_ == nextTickFrame_) {
    Tick();
    tickFrame_ = frame_;
    nextTickFrame_ += FramesOfTick(tickIndex_, device_->rate());
    ++tickIndex_;
  }
  const int64_t pieceEnd =
      tickFrame_ + ((frame_ - tickFrame_) / kMixPieceFrames + 1) * kMixPieceFrames;
  const int count = static_cast<int>(std::min(pieceEnd, nextTickFrame_) - frame_);
  device_->Render(out, count);
  float peak = 0;
  for (int i = 0; i < count; ++i) peak = std::max(peak, std::fabs(out[i]));
  state_.level.store(peak, std::memory_order_relaxed);
  frame_ += count;
  return count;
}

void LiveEngine::Publish() {
  state_.playing.store(playing_, std::memory_order_relaxed);
  state_.position.store(player_.songPosition, std::memory_order_relaxed);
  state_.row.store(player_.currentRow, std::memory_order_relaxed);
  state_.tick.store(player_.tickCounter, std::memory_order_relaxed);
  state_.playedRow.store(player_.playedRow, std::memory_order_relaxed);
  state_.ticks.fetch_add(1, std::memory_order_release);
}

void LiveEngine::StepPreview() {
  const PreviewSettings& s = preview_;
  // ENV 0 (an instrument the spinner has not clamped yet) ends the envelope at once.
  if (s.env != 0) {
    previewEnvLevel_ += 0.1f / static_cast<float>(s.env);
  } else {
    previewEnvLevel_ = 2;
  }
  float gain;
  if (previewEnvLevel_ > 1) {
    previewEnvLevel_ = 1;
    gain = 0;
  } else {
    gain = 1 - previewEnvLevel_;
  }
  for (int c = 1; audio_ && c <= 8; ++c) audio_->SetChannelGain(c, gain);

  if (s.e2p != 0) previewE2pLevel_ = previewEnvLevel_;

  previewArpSpeed_ = s.arpSpeed;
  const int amount = s.sweepAmount % 16;
  if (previewArpTick_ == 0) previewArpOffset_ = 0;
  if (previewArpTick_ == previewArpSpeed_)
    previewArpOffset_ = static_cast<float>(s.arp1) / kArpDivisor * amount;
  if (previewArpTick_ == 2 * previewArpSpeed_)
    previewArpOffset_ = static_cast<float>(s.arp2) / kArpDivisor * amount;

  const int sweep = s.sweepAmount / 16;
  previewPwmTick_ += 1;
  previewPwmPeriod_ = 2 * sweep;
  if (previewPwmTick_ < sweep) {
    previewPwmDirection_ = 1;
  } else if (previewPwmTick_ > sweep) {
    previewPwmDirection_ = -1;
  }
  if (previewPwmTick_ == previewPwmPeriod_) previewPwmTick_ = 0;
  if (previewPwmPeriod_ == 0) previewPwmDirection_ = 1;

  const float exponent =
      static_cast<float>(s.noteCode - kUnitPitchNote + 12 * s.octave) + previewArpOffset_;
  const float p = static_cast<float>(std::pow(kPitchBase, static_cast<double>(exponent)));
  const float drop = static_cast<float>(s.e2p) * previewE2pLevel_;
  for (int c : kChannelOrder) {
    const float rate = c <= 4 ? p - drop : s.pwm / kPwmDivisor * previewPwmDirection_ + p - drop;
    if (audio_) audio_->SetChannelPitch(c, rate);
  }

  previewArpTick_ += 1;
  if (previewArpTick_ == 3 * previewArpSpeed_) previewArpTick_ = 0;
}
