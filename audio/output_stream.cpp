#include "audio/output_stream.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <string>

#include "audio/loopback_device.h"
#include "runtime/runtime_error.h"

namespace {

// Buffers made at the start: more than the queue ever holds in a steady
// stream (a few ticks plus a catch-up of four), so that none is made later.
constexpr int kInitialBuffers = 16;

// At start the tracker takes any device there is; later only the default.
ALCdevice* OpenDevice(bool anyDevice) {
  if (ALCdevice* device = alcOpenDevice(nullptr)) return device;
  if (!anyDevice) return nullptr;
  if (ALCdevice* device = alcOpenDevice("Generic Hardware")) return device;
  return alcOpenDevice("Generic Software");
}

}  // namespace

std::unique_ptr<OutputStream> OutputStream::Open(int rate, int sources) {
  std::unique_ptr<OutputStream> stream(new OutputStream());
  stream->rate_ = rate;
  stream->sources_ = sources;
  if (!stream->Connect(true)) return nullptr;
  return stream;
}

bool OutputStream::Connect(bool atStart) {
  auto fail = [atStart](const char* message) {
    if (atStart) PrintLine(std::string(message));
    return false;
  };
  ALCdevice* device = OpenDevice(atStart);
  if (!device) return fail("OpenAl error: alcOpenDevice failed");
  // The voices' mix is limited on the loopback device already.
  // No effect sends: the tracker uses no effects, and each send costs
  // memory in every voice OpenAL Soft sets aside.
  const ALCint attributes[] = {ALC_OUTPUT_LIMITER_SOFT,
                               ALC_FALSE,
                               ALC_MONO_SOURCES,
                               sources_,
                               ALC_STEREO_SOURCES,
                               0,
                               ALC_MAX_AUXILIARY_SENDS,
                               0,
                               0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context) {
    alcCloseDevice(device);
    return fail("OpenAl error: alcCreateContext failed");
  }
  device_ = device;
  context_ = context;
  paused_ = false;
  unplayed_ = 0;
  canDisconnect_ = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
  // Made current for this thread only: the process-wide context belongs to
  // the voices, and a reconnection runs on the audio thread.
  LoopbackDevice::Binding bound(context_);
  alDistanceModel(AL_NONE);
  ALuint source = 0;
  alGenSources(1, &source);
  source_ = source;
  allBuffers_.resize(kInitialBuffers);
  alGenBuffers(kInitialBuffers, allBuffers_.data());
  queued_.clear();
  queued_.reserve(kInitialBuffers * 2);
  free_ = allBuffers_;
  free_.reserve(kInitialBuffers * 2);
  return true;
}

void OutputStream::Disconnect() {
  if (!context_) return;
  {
    LoopbackDevice::Binding bound(context_);
    ALuint source = source_;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    alDeleteBuffers(static_cast<ALsizei>(allBuffers_.size()), allBuffers_.data());
  }
  allBuffers_.clear();
  free_.clear();
  queued_.clear();
  auto* context = static_cast<ALCcontext*>(context_);
  if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(static_cast<ALCdevice*>(device_));
  context_ = nullptr;
  device_ = nullptr;
  source_ = 0;
}

OutputStream::~OutputStream() { Disconnect(); }

bool OutputStream::Connected() {
  if (!device_) return false;
  if (!canDisconnect_) return true;
  ALCint connected = ALC_TRUE;
  alcGetIntegerv(static_cast<ALCdevice*>(device_), ALC_CONNECTED, 1, &connected);
  return connected != ALC_FALSE;
}

bool OutputStream::Reconnect() {
  Disconnect();
  return Connect(false);
}

void OutputStream::Reclaim() {
  ALint state = AL_INITIAL;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  ALint processed = 0;
  if (state == AL_STOPPED) {
    // A stopped source counts every buffer as processed, also those queued
    // after it stopped, which have not been heard yet.
    processed = static_cast<ALint>(queued_.size()) - unplayed_;
  } else if (state == AL_PLAYING || state == AL_PAUSED) {
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  }
  for (ALint i = 0; i < processed && !queued_.empty(); ++i) {
    ALuint buffer = queued_.front().buffer;
    alSourceUnqueueBuffers(source_, 1, &buffer);
    free_.push_back(buffer);
    queued_.erase(queued_.begin());
  }
}

int OutputStream::QueuedFrames() {
  LoopbackDevice::Binding bound(context_);
  Reclaim();
  int frames = 0;
  for (const Queued& q : queued_) frames += q.frames;
  ALint offset = 0;
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  return std::max(frames - offset, 0);
}

bool OutputStream::Playing() {
  LoopbackDevice::Binding bound(context_);
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void OutputStream::Queue(const float* samples, int frames) {
  LoopbackDevice::Binding bound(context_);
  Reclaim();
  if (free_.empty()) {
    // A longer stall than the queue was made for: one more buffer, kept.
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    allBuffers_.push_back(buffer);
    free_.push_back(buffer);
  }
  ALuint buffer = free_.back();
  free_.pop_back();
  alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, samples,
               static_cast<ALsizei>(frames * sizeof(float)), rate_);
  alSourceQueueBuffers(source_, 1, &buffer);
  queued_.push_back({buffer, frames});
  ALint state = AL_INITIAL;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED) ++unplayed_;
}

void OutputStream::Play() {
  LoopbackDevice::Binding bound(context_);
  alSourcePlay(source_);
  unplayed_ = 0;
}

void OutputStream::Rest() {
  LoopbackDevice::Binding bound(context_);
  alSourceStop(source_);
  // A stopped source gives back every buffer queued on it.
  alSourcei(source_, AL_BUFFER, 0);
  for (const Queued& q : queued_) free_.push_back(q.buffer);
  queued_.clear();
  unplayed_ = 0;
  auto* device = static_cast<ALCdevice*>(device_);
  if (!paused_ && alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
    auto pause =
        reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
    if (pause) {
      pause(device);
      paused_ = true;
    }
  }
}

void OutputStream::Wake() {
  if (!paused_) return;
  auto* device = static_cast<ALCdevice*>(device_);
  auto resume =
      reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
  if (resume) resume(device);
  paused_ = false;
}
