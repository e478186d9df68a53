// An OpenAL Soft loopback device (ALC_SOFT_loopback): a device with no
// backend and no sound card whose mix is pulled by the program, a given
// number of frames at a time, as mono float samples. Its context holds the
// sources and buffers of a gxtkAudio built on it (gxtkAudio(LoopbackDevice&)).
//
// The song renderer owns one for each file it writes. Only one OpenAL
// context is current per thread, and the tracker's own device keeps the
// process-wide one, so every use of this device's context goes through a
// Binding, which makes it current for this thread only and gives the
// previous one back when it ends.
//
// Main thread (the thread that renders). Owns the device and its context;
// both are closed by the destructor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class LoopbackDevice {
 public:
  // Opens a device mixing to one channel of 32-bit float at `rate` frames
  // per second, with OpenAL Soft's output limiter on or off. Its context
  // offers kSources mono sources, no stereo ones and no effect sends (newer
  // OpenAL Soft sets memory aside for every source a context may have, 256
  // unless asked; every one pays for each send). Null with
  // a reason in `error` when the library lacks the extensions or refuses.
  static std::unique_ptr<LoopbackDevice> Open(int rate, bool limiter, std::string* error);
  // One for each channel of a gxtkAudio.
  static constexpr int kSources = 33;
  // For a process that only renders offline, before its first OpenAL call:
  // OpenAL Soft then starts none of its playback backends (no sound server
  // is contacted or started, nothing is probed or printed).
  static void UseNoPlaybackBackends();
  ~LoopbackDevice();
  LoopbackDevice(const LoopbackDevice&) = delete;
  LoopbackDevice& operator=(const LoopbackDevice&) = delete;

  // Makes the device's context current for this thread while it lives.
  class Binding {
   public:
    explicit Binding(const LoopbackDevice& device);
    // Any context, such as the output device's (OutputStream).
    explicit Binding(void* context);
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

   private:
    void* previous_;
  };

  // Mixes the next `frames` frames into out (one float per frame).
  void Render(float* out, int frames);
  // Has the next Render mix its first `frames` frames on their own: OpenAL
  // Soft moves a source's gain to a new value over one mix, so a source
  // silenced before it fades out over exactly those frames.
  void SplitNextMix(int frames) { split_ = frames; }
  // How many Render calls have mixed so far.
  uint64_t mixes() const { return mixes_; }

  int rate() const { return rate_; }
  // Frames by which the limiter's look-ahead delays the mix (0 without it).
  int latencyFrames() const { return latencyFrames_; }
  void* device() const { return device_; }
  void* context() const { return context_; }

 private:
  LoopbackDevice() = default;

  void* device_ = nullptr;
  void* context_ = nullptr;
  int rate_ = 0;
  int latencyFrames_ = 0;
  int split_ = 0;
  uint64_t mixes_ = 0;
};
