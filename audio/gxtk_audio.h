// The audio device: 33 channels over OpenAL Soft, one source each, created on
// demand. Channels 0..31 play samples, channel 32 plays music. The tracker
// uses channels 1..8 and changes their gain and pitch once per update.
// Main thread only; OpenAL mixes on its own thread, so channel states are
// refreshed from the source state when queried.
//
// The game delegate creates the one device at start-up and stores it in
// audioDevice; the constructor also stores itself there when audioDevice is
// still null, so tests and tools need no delegate. The delegate deletes it
// at the end, which closes devices and contexts. Channel numbers outside
// 0..32 are ignored. The voices' context is the process-wide current one,
// so tests can read sources back with plain OpenAL calls.
//
// A gxtkAudio can also live on a LoopbackDevice (the song renderer's), whose
// mix the program pulls tick by tick. Its calls act on whichever context is
// current, so the owner keeps a LoopbackDevice::Binding while it drives it;
// its samples are destroyed with DestroySample and its sources with it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "audio/sound_quality.h"
#include "runtime/object.h"
#include "runtime/text.h"

class LoopbackDevice;
class OutputStream;
class TickStream;

class gxtkSample : public Object {
 public:
  ~gxtkSample() override;
  // Queues the buffer for deletion (see FlushDiscarded) and forgets it.
  virtual void ReleaseBuffer();
  unsigned buffer = 0;  // OpenAL buffer name, 0 = none
  // The sound settings' band-limited tables of the sample (0 = none: the
  // sample's own buffer plays), see audio/sound_quality.h.
  unsigned cleanBuffers[kCleanTables] = {};  // up to kCleanHarmonics[i]
  unsigned chipBuffers[kChipTables] = {};    // kChipTableFrames[i] frames a cycle
};

class gxtkAudio : public Object {
 public:
  static constexpr int kChannels = 33;
  static constexpr int kMusicChannel = 32;
  // Raised on every source so that gains up to the tracker's 1.875 are heard
  // rather than clamped to OpenAL's default maximum of 1.0.
  static constexpr float kMaxSourceGain = 16.0f;

  struct Channel {
    unsigned source = 0;
    gxtkSample* sample = nullptr;
    int flags = 0;
    int state = 0;  // 0 stopped, 1 playing, 2 paused
  };

  // The tracker's device: the voices' sources and buffers live on a
  // loopback device of its own, whose mix RenderTick() streams to the output
  // device tick by tick. Never fails; with no output device every call has
  // no effect. Closes both devices when deleted.
  gxtkAudio();
  // On a loopback device, which must outlive this object. Such a device
  // does not make itself audioDevice (its owner installs it where it is
  // used) and leaves the process's discarded buffers to the first device.
  explicit gxtkAudio(LoopbackDevice& device);
  ~gxtkAudio() override;

  // Slot order of the device's operations.
  virtual int PauseAll();
  virtual int UnpauseAll();
  virtual gxtkSample* CreateSample(const String& path);
  virtual bool FillSample(gxtkSample* sample, const String& path);
  virtual int StartChannel(gxtkSample* sample, int channel, int flags);
  virtual int HaltChannel(int channel);
  virtual int HoldChannel(int channel);
  virtual int ContinueChannel(int channel);
  virtual int QueryChannel(int channel);
  virtual int SetChannelGain(int channel, float gain);
  virtual int SetChannelPan(int channel, float pan);
  // A rate that is not above 0 keeps the previous pitch.
  virtual int SetChannelPitch(int channel, float rate);
  virtual int StartMusic(const String& path, int flags);
  virtual int HaltMusic();
  virtual int HoldMusic();
  virtual int ContinueMusic();
  virtual int QueryMusic();
  virtual int SetMusicGain(float gain);

  // After each update: mixes this tick's frames and queues them on the
  // output device (nothing on a loopback device of someone else's or with
  // no output device).
  void RenderTick();
  // The live stream's pacing, for tests and benchmarks (null when there is
  // none).
  const TickStream* stream() const { return stream_.get(); }
  const OutputStream* output() const { return output_.get(); }

  // Hands the output stream and the voices' loopback device to a thread of
  // the caller's, which mixes and queues from then on: RenderTick, PauseAll
  // and UnpauseAll do nothing any more, and `stop` runs first when this
  // device is deleted (it must end that thread). Null when there is no
  // output stream or loopback device.
  OutputStream* HandOverOutput(std::function<void()> stop);
  LoopbackDevice* loopback() const { return ownLoopback_.get(); }

  // The OpenAL source of a channel (0 if none could be had); for tests that
  // read back what was set.
  unsigned SourceOf(int channel) const;
  // The channel record (null outside 0..32); for tests.
  const Channel* ChannelOf(int channel) const;
  // True when a context was created and made current.
  bool HasContext() const { return live_; }

  // Halts every channel that plays the sample, deletes its buffer at once
  // (not through the process's list of discarded buffers, which belongs to
  // the first device) and deletes the sample.
  void DestroySample(gxtkSample* sample);

 private:
  unsigned GetSource(int channel);
  void FlushDiscarded();
  bool SourceStopped(unsigned source) const;
  // Turns a playing channel whose source has stopped by itself into a
  // stopped one.
  void RefreshState(Channel& channel);

  void SetUp();
  // In the clean and chip sound settings a channel that stops while it
  // sounds (a halt, a new note) hands its source over to fade out over the
  // first kFadeFrames of the next mix and goes on with a spare source of the
  // same pitch, gain and place, so the new note still starts on its tick.
  // False (the source stops dead, as in classic) where that cannot be done.
  bool FadeOut(Channel& channel);
  // Stops the sources whose fade has been mixed and keeps them as spares.
  void RetireFades();
  static constexpr int kFadeFrames = 64;

  Channel channels_[kChannels];
  void* device_ = nullptr;
  void* context_ = nullptr;
  bool live_ = false;
  LoopbackDevice* loopback_ = nullptr;
  // Buffer names belong to one device, so a loopback device leaves the
  // process's discarded buffers alone.
  bool flushesDiscarded_ = false;
  // The tracker's own devices (the default constructor's).
  std::unique_ptr<OutputStream> output_;
  std::unique_ptr<LoopbackDevice> ownLoopback_;
  std::unique_ptr<TickStream> stream_;
  std::vector<float> tick_;
  // Whether the last tick was mixed with a channel playing or paused.
  bool mixedSound_ = false;
  bool handedOver_ = false;
  std::function<void()> stopUser_;
  struct Fade {
    unsigned source;
    uint64_t mix;  // the loopback device's mix count when it began
  };
  std::vector<Fade> fading_;
  std::vector<unsigned> spares_;
};

extern gxtkAudio* audioDevice;
