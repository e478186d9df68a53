#include "audio/gxtk_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/discarded_buffers.h"
#include "audio/loopback_device.h"
#include "audio/output_periods.h"
#include "audio/output_stream.h"
#include "audio/sound_quality.h"
#include "audio/tick_frames.h"
#include "audio/tick_stream.h"
#include "runtime/runtime_error.h"

gxtkAudio* audioDevice = nullptr;

namespace {

bool ValidChannel(int channel) { return channel >= 0 && channel < gxtkAudio::kChannels; }

// The voices are mixed at this rate and streamed to the output device.
constexpr int kLiveRate = 44100;

// Ticks queued before the stream starts: the tick playing, the period the
// card takes at a time, and 10 ms for an update that comes late, in whole
// ticks (3 with OpenAL Soft's period of 1024 frames), so that an ordinary
// main loop never lets the queue run dry.
int TargetTicks(void* outputDevice) {
  ALCint refresh = 0;
  alcGetIntegerv(static_cast<ALCdevice*>(outputDevice), ALC_REFRESH, 1, &refresh);
  ALCint frequency = 0;
  alcGetIntegerv(static_cast<ALCdevice*>(outputDevice), ALC_FREQUENCY, 1, &frequency);
  const int tick = kLiveRate / kTicksPerSecond;
  const int period = refresh > 0 && frequency > 0 ? kLiveRate / refresh : 1024;
  const int slack = kLiveRate / 100;
  return (tick + period + slack + tick - 1) / tick;
}

// The resampler a source uses under the sound setting, as an index of
// OpenAL Soft's list (AL_SOFT_source_resampler): "Linear" for a clean
// table, oversampled for it; the 24-point band-limited sinc ("bsinc24",
// listed as "23rd order Sinc" by some versions, else the list's last and
// best) for chip and for a sample without a clean table (the noise) under
// clean; the device's default for classic; -1 without the extension. The
// list belongs to the library, so it is read once.
int ResamplerFor(SoundQuality quality, bool cleanTable) {
  static const struct Choice {
    int defaultIndex = -1, linear = -1, bandLimited = -1;
  } choice = [] {
    Choice c;
    if (!alIsExtensionPresent("AL_SOFT_source_resampler")) return c;
    auto nameOf = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
    c.defaultIndex = alGetInteger(AL_DEFAULT_RESAMPLER_SOFT);
    c.linear = c.defaultIndex;
    const int count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    c.bandLimited = count > 0 ? count - 1 : c.defaultIndex;
    for (int i = 0; nameOf && i < count; ++i) {
      const ALchar* name = nameOf(AL_RESAMPLER_NAME_SOFT, i);
      const std::string text = name ? name : "";
      if (text.find("23rd") != std::string::npos || text.find("24") != std::string::npos)
        c.bandLimited = i;
      if (text == "Linear") c.linear = i;
    }
    return c;
  }();
  switch (quality) {
    case SoundQuality::kClean: return cleanTable ? choice.linear : choice.bandLimited;
    case SoundQuality::kChip: return choice.bandLimited;
    case SoundQuality::kClassic: return choice.defaultIndex;
  }
  return choice.defaultIndex;
}

// The cycles a second `table` plays at pitch 1 (its rate over its frames).
double CycleHz(unsigned table) {
  ALint frequency = 0, bytes = 0, bits = 16, channels = 1;
  alGetBufferi(table, AL_FREQUENCY, &frequency);
  alGetBufferi(table, AL_SIZE, &bytes);
  alGetBufferi(table, AL_BITS, &bits);
  alGetBufferi(table, AL_CHANNELS, &channels);
  const long frames = bits > 0 && channels > 0 ? bytes * 8L / (bits * channels) : 0;
  return frames > 0 ? static_cast<double>(frequency) / static_cast<double>(frames) : 0.0;
}

// The buffer a sample plays under the sound setting at `pitch` on a device
// mixing `rate` frames a second: its table where it has one, else its own
// frames. Of the clean tables the first (the richest) whose highest
// harmonic stays below kCleanTopShare of the rate. Of the chip tables the
// largest whose frames the resampler steps through at most kChipStep at a
// time: below that it passes the staircase's harmonics up to about 16 kHz
// at full strength, and the note can still rise about two octaves (an
// arpeggio, a slide) before anything folds back.
unsigned PlayedBuffer(const gxtkSample& sample, SoundQuality quality, float pitch, int rate) {
  if (quality == SoundQuality::kClean) {
    unsigned chosen = 0;
    for (int i = 0; i < kCleanTables; ++i) {
      const unsigned table = sample.cleanBuffers[i];
      if (table == 0) continue;
      chosen = table;
      if (kCleanHarmonics[i] * CycleHz(table) * pitch <= kCleanTopShare * rate) break;
    }
    return chosen != 0 ? chosen : sample.buffer;
  }
  if (quality != SoundQuality::kChip) return sample.buffer;
  constexpr double kChipStep = 1.75;
  unsigned chosen = 0;
  for (unsigned table : sample.chipBuffers) {
    if (table == 0) continue;
    ALint frequency = 0;
    alGetBufferi(table, AL_FREQUENCY, &frequency);
    if (chosen == 0 || static_cast<double>(frequency) * pitch <= kChipStep * rate) chosen = table;
  }
  return chosen != 0 ? chosen : sample.buffer;
}

}  // namespace

gxtkAudio::gxtkAudio() {
  // The voices' device first: the output device needs sources for them only
  // when there is none. OpenAL Soft reads its configuration at the first.
  {
    ShortOutputPeriods periods;
    ownLoopback_ = LoopbackDevice::Open(kLiveRate, true, nullptr);
  }
  output_ = OutputStream::Open(kLiveRate, ownLoopback_ ? 1 : kChannels);
  if (!output_) ownLoopback_.reset();
  if (output_) {
    if (ownLoopback_) {
      loopback_ = ownLoopback_.get();
      device_ = ownLoopback_->device();
      context_ = ownLoopback_->context();
      stream_ = std::make_unique<TickStream>(*output_, kLiveRate, TargetTicks(output_->device()));
      tick_.resize(kLiveRate / kTicksPerSecond + 1 + stream_->maxCorrection());
    } else {
      // No loopback device: the voices play on the output device directly.
      context_ = output_->context();
    }
    live_ = alcMakeContextCurrent(static_cast<ALCcontext*>(context_)) == ALC_TRUE;
  }
  SetUp();
  flushesDiscarded_ = true;
  if (!audioDevice) audioDevice = this;
}

gxtkAudio::gxtkAudio(LoopbackDevice& device) : loopback_(&device) {
  device_ = device.device();
  context_ = device.context();
  live_ = true;
  LoopbackDevice::Binding bound(device);
  SetUp();
}

void gxtkAudio::SetUp() {
  // Without a current context no OpenAL call below would have an effect;
  // live_ skips them outright.
  if (live_) alDistanceModel(AL_NONE);
  for (Channel& channel : channels_) channel = Channel();
  // Every channel fades at most one source at a time, and a spare is a
  // source that faded: room for all of them up front, so that fading never
  // allocates on the thread that mixes.
  fading_.reserve(kChannels);
  spares_.reserve(2 * kChannels);
  GetSource(kMusicChannel);
}

gxtkAudio::~gxtkAudio() {
  if (stopUser_) stopUser_();
  if (audioDevice == this) audioDevice = nullptr;
  if (loopback_) {
    // A borrowed loopback device is closed after this object; its sources
    // go now.
    LoopbackDevice::Binding bound(*loopback_);
    for (const Fade& fade : fading_) spares_.push_back(fade.source);
    fading_.clear();
    for (ALuint source : spares_) {
      alSourceStop(source);
      alDeleteSources(1, &source);
    }
    spares_.clear();
    for (Channel& channel : channels_) {
      if (channel.source == 0) continue;
      ALuint source = channel.source;
      alSourceStop(source);
      alDeleteSources(1, &source);
      channel = Channel();
    }
  }
  stream_.reset();
  output_.reset();
  ownLoopback_.reset();
}

OutputStream* gxtkAudio::HandOverOutput(std::function<void()> stop) {
  if (!output_ || !ownLoopback_ || handedOver_) return nullptr;
  handedOver_ = true;
  stopUser_ = std::move(stop);
  stream_.reset();
  return output_.get();
}

void gxtkAudio::RenderTick() {
  if (!stream_ || handedOver_) return;
  RetireFades();
  const int frames = std::min(stream_->NextTickFrames(), static_cast<int>(tick_.size()));
  // With no channel started or paused since a mix that had none either (so
  // the limiter's delayed tail is out too), the mix is silence: the loopback
  // device is spared the work of making it.
  const bool sounding = std::any_of(std::begin(channels_), std::end(channels_),
                                    [](const Channel& c) { return c.state != 0; });
  const bool silent = !sounding && !mixedSound_;
  if (silent) {
    std::fill_n(tick_.data(), frames, 0.0f);
  } else {
    ownLoopback_->Render(tick_.data(), frames);
  }
  mixedSound_ = sounding;
  stream_->Push(tick_.data(), frames, silent);
}

void gxtkAudio::DestroySample(gxtkSample* sample) {
  if (!sample) return;
  std::unique_ptr<LoopbackDevice::Binding> bound;
  if (loopback_) bound = std::make_unique<LoopbackDevice::Binding>(*loopback_);
  // Fading sources may still hold the sample's buffers: they end now.
  for (const Fade& fade : fading_) {
    alSourceStop(fade.source);
    alSourcei(fade.source, AL_BUFFER, 0);
    spares_.push_back(fade.source);
  }
  fading_.clear();
  for (Channel& channel : channels_) {
    if (channel.sample != sample) continue;
    if (channel.source != 0) {
      alSourceStop(channel.source);
      alSourcei(channel.source, AL_BUFFER, 0);
    }
    channel.sample = nullptr;
    channel.state = 0;
  }
  std::vector<unsigned*> names = {&sample->buffer};
  for (unsigned& table : sample->cleanBuffers) names.push_back(&table);
  for (unsigned& table : sample->chipBuffers) names.push_back(&table);
  for (unsigned* name : names) {
    ALuint buffer = *name;
    if (live_ && buffer != 0) alDeleteBuffers(1, &buffer);
    *name = 0;
  }
  delete sample;
}

unsigned gxtkAudio::SourceOf(int channel) const {
  return ValidChannel(channel) ? channels_[channel].source : 0;
}

const gxtkAudio::Channel* gxtkAudio::ChannelOf(int channel) const {
  return ValidChannel(channel) ? &channels_[channel] : nullptr;
}

bool gxtkAudio::SourceStopped(unsigned source) const {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_STOPPED;
}

void gxtkAudio::RefreshState(Channel& channel) {
  if (channel.state == 1 && SourceStopped(channel.source)) channel.state = 0;
}

unsigned gxtkAudio::GetSource(int channel) {
  if (!live_ || !ValidChannel(channel)) return 0;
  Channel& asking = channels_[channel];
  if (asking.source != 0) return asking.source;

  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() == AL_NO_ERROR && source != 0) {
    alSourcef(source, AL_MAX_GAIN, kMaxSourceGain);
    asking.source = source;
    return source;
  }

  // Out of sources: borrow one from an idle sample channel.
  asking.source = 0;
  for (int i = 0; i < kMusicChannel; ++i) {
    Channel& lender = channels_[i];
    if (lender.source == 0) continue;
    RefreshState(lender);
    if (lender.state != 0) continue;
    asking.source = lender.source;
    lender.source = 0;
    return asking.source;
  }
  return 0;
}

void gxtkAudio::FlushDiscarded() {
  std::vector<unsigned>& pending = DiscardedBuffers();
  if (pending.empty() || !live_ || !flushesDiscarded_) return;
  // A fading source may hold a released buffer: fades end here.
  for (const Fade& fade : fading_) {
    alSourceStop(fade.source);
    alSourcei(fade.source, AL_BUFFER, 0);
    spares_.push_back(fade.source);
  }
  fading_.clear();
  for (Channel& channel : channels_) {
    if (channel.state != 0 && channel.source != 0 && SourceStopped(channel.source)) {
      alSourcei(channel.source, AL_BUFFER, 0);
    }
  }
  std::vector<unsigned> kept;
  for (unsigned buffer : pending) {
    alGetError();
    ALuint name = buffer;
    alDeleteBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR) kept.push_back(buffer);
  }
  pending.swap(kept);
}

bool gxtkAudio::FadeOut(Channel& channel) {
  if (CurrentSoundQuality() == SoundQuality::kClassic || !loopback_ || !live_ ||
      channel.source == 0 || channel.state != 1 || SourceStopped(channel.source))
    return false;
  ALuint spare = 0;
  if (!spares_.empty()) {
    spare = spares_.back();
    spares_.pop_back();
  } else {
    alGetError();
    alGenSources(1, &spare);
    if (alGetError() != AL_NO_ERROR || spare == 0) return false;
  }
  const ALuint old = channel.source;
  ALfloat pitch = 1, gain = 1, maxGain = kMaxSourceGain, place[3] = {0, 0, 0};
  alGetSourcef(old, AL_PITCH, &pitch);
  alGetSourcef(old, AL_GAIN, &gain);
  alGetSourcef(old, AL_MAX_GAIN, &maxGain);
  alGetSourcefv(old, AL_POSITION, place);
  alSourcef(spare, AL_PITCH, pitch);
  alSourcef(spare, AL_GAIN, gain);
  alSourcef(spare, AL_MAX_GAIN, maxGain);
  alSourcefv(spare, AL_POSITION, place);
  alSourcef(old, AL_GAIN, 0.0f);
  fading_.push_back({old, loopback_->mixes()});
  loopback_->SplitNextMix(kFadeFrames);
  channel.source = spare;
  return true;
}

void gxtkAudio::RetireFades() {
  if (fading_.empty()) return;
  // Compacted in place: this runs on the thread that mixes, which must not
  // allocate (both lists keep the room SetUp gave them).
  const uint64_t mixes = loopback_->mixes();
  size_t going = 0;
  for (const Fade& fade : fading_) {
    if (fade.mix == mixes) {
      fading_[going++] = fade;
      continue;
    }
    alSourceStop(fade.source);
    alSourcei(fade.source, AL_BUFFER, 0);
    spares_.push_back(fade.source);
  }
  fading_.resize(going);
}

int gxtkAudio::StartChannel(gxtkSample* sample, int channel, int flags) {
  FlushDiscarded();
  RetireFades();
  if (ValidChannel(channel)) FadeOut(channels_[channel]);
  unsigned source = GetSource(channel);
  if (source == 0 || !sample) return -1;
  alSourceStop(source);
  const SoundQuality quality = CurrentSoundQuality();
  ALfloat pitch = 1;
  alGetSourcef(source, AL_PITCH, &pitch);
  const int rate = loopback_ ? loopback_->rate() : kLiveRate;
  const unsigned played = PlayedBuffer(*sample, quality, pitch, rate);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(played));
  if (const int resampler = ResamplerFor(quality, played != sample->buffer); resampler >= 0)
    alSourcei(source, AL_SOURCE_RESAMPLER_SOFT, resampler);
  alSourcei(source, AL_LOOPING, flags != 0 ? AL_TRUE : AL_FALSE);
  alSourcePlay(source);
  Channel& c = channels_[channel];
  c.sample = sample;
  c.flags = flags;
  c.state = 1;
  return 0;
}

int gxtkAudio::HaltChannel(int channel) {
  if (!ValidChannel(channel)) return 0;
  RetireFades();
  Channel& c = channels_[channel];
  if (c.state != 0) {
    if (!FadeOut(c)) alSourceStop(c.source);
    c.state = 0;
  }
  return 0;
}

int gxtkAudio::HoldChannel(int channel) {
  if (!ValidChannel(channel)) return 0;
  Channel& c = channels_[channel];
  if (c.state == 1) {
    if (SourceStopped(c.source)) {
      c.state = 0;
    } else {
      alSourcePause(c.source);
      c.state = 2;
    }
  }
  return 0;
}

int gxtkAudio::ContinueChannel(int channel) {
  if (!ValidChannel(channel)) return 0;
  Channel& c = channels_[channel];
  if (c.state == 2) {
    alSourcePlay(c.source);
    c.state = 1;
  }
  return 0;
}

int gxtkAudio::QueryChannel(int channel) {
  if (!ValidChannel(channel)) return 0;
  Channel& c = channels_[channel];
  RefreshState(c);
  return c.state;
}

int gxtkAudio::SetChannelGain(int channel, float gain) {
  RetireFades();
  if (unsigned source = GetSource(channel)) alSourcef(source, AL_GAIN, gain);
  return 0;
}

int gxtkAudio::SetChannelPan(int channel, float pan) {
  if (unsigned source = GetSource(channel)) {
    alSource3f(source, AL_POSITION, std::sin(pan), 0.0f, -std::cos(pan));
  }
  return 0;
}

int gxtkAudio::SetChannelPitch(int channel, float rate) {
  // OpenAL Soft takes a pitch of 0 and freezes the source on one sample
  // value; a rate that is not above 0 keeps the previous pitch instead.
  if (!(rate > 0.0f)) return 0;
  if (unsigned source = GetSource(channel)) alSourcef(source, AL_PITCH, rate);
  return 0;
}

int gxtkAudio::PauseAll() {
  if (handedOver_) return 0;
  for (Channel& c : channels_) {
    if (c.state != 1 || c.source == 0) continue;
    ALint state = 0;
    alGetSourcei(c.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) alSourcePause(c.source);
  }
  return 0;
}

int gxtkAudio::UnpauseAll() {
  if (handedOver_) return 0;
  for (Channel& c : channels_) {
    if (c.state != 1 || c.source == 0) continue;
    ALint state = 0;
    alGetSourcei(c.source, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) alSourcePlay(c.source);
  }
  return 0;
}

int gxtkAudio::StartMusic(const String& path, int flags) {
  HaltMusic();
  gxtkSample* sample = CreateSample(path);
  if (!sample) return -1;
  return StartChannel(sample, kMusicChannel, flags);
}

int gxtkAudio::HaltMusic() { return HaltChannel(kMusicChannel); }
int gxtkAudio::HoldMusic() { return HoldChannel(kMusicChannel); }
int gxtkAudio::ContinueMusic() { return ContinueChannel(kMusicChannel); }
int gxtkAudio::QueryMusic() { return QueryChannel(kMusicChannel); }
int gxtkAudio::SetMusicGain(float gain) { return SetChannelGain(kMusicChannel, gain); }
