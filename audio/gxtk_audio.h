// The audio device: 33 channels over OpenAL Soft, one source each, created on
// demand. Channels 0..31 play samples, channel 32 plays music. The tracker
// uses channels 1..8 and changes their gain and pitch once per update.
// Main thread only; OpenAL mixes on its own thread, so channel states are
// refreshed from the source state when queried.
#pragma once

#include "shell/runtime/object.h"
#include "shell/runtime/text.h"

class gxtkSample : public Object {
 public:
  ~gxtkSample() override;
  void ReleaseBuffer();
  unsigned buffer = 0;  // OpenAL buffer name, 0 = none
};

class gxtkAudio : public Object {
 public:
  static constexpr int kChannels = 33;
  static constexpr int kMusicChannel = 32;

  gxtkAudio();  // never fails; with no device every call has no effect
  ~gxtkAudio() override;

  int StartChannel(gxtkSample* sample, int channel, int flags);
  int HaltChannel(int channel);
  int HoldChannel(int channel);
  int ContinueChannel(int channel);
  int QueryChannel(int channel);
  int SetChannelGain(int channel, float gain);
  int SetChannelPan(int channel, float pan);
  int SetChannelPitch(int channel, float rate);
  int PauseAll();
  int UnpauseAll();
  int StartMusic(const String& path, int flags);
  int HaltMusic();
  int HoldMusic();
  int ContinueMusic();
  int QueryMusic();
  int SetMusicGain(float gain);
  gxtkSample* CreateSample(const String& path);
  bool FillSample(gxtkSample* sample, const String& path);

  // The OpenAL source of a channel (0 if none could be had); for tests that
  // read back what was set.
  unsigned SourceOf(int channel) const;

  struct Channel {
    unsigned source = 0;
    gxtkSample* sample = nullptr;
    int flags = 0;
    int state = 0;  // 0 stopped, 1 playing, 2 paused
  };

 private:
  unsigned GetSource(int channel);
  void FlushDiscarded();

  Channel channels_[kChannels];
  void* device_ = nullptr;
  void* context_ = nullptr;
};

extern gxtkAudio* audioDevice;
