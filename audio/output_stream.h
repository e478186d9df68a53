// The sound card's side of live playback: the output device (opened as the
// tracker always has, with the same messages when it cannot be), a context
// on it and one streaming source whose queue of buffers the program fills
// tick by tick (see TickStream). Played buffers are taken back and reused,
// so a steady stream allocates nothing.
//
// Owned by the tracker's gxtkAudio; main thread only. Every call makes the
// output context current for this thread (LoopbackDevice::Binding) and
// gives the previous one back, so the process-wide context can stay with
// the voices' loopback device. The destructor deletes the source and
// buffers and closes context and device.
#pragma once

#include <memory>
#include <vector>

#include "audio/stream_sink.h"

class OutputStream : public StreamSink {
 public:
  // Null, after printing "OpenAl error: ..." as always, when there is no
  // output device or no context on it. The context is asked for `sources`
  // mono sources, no stereo ones and no effect sends: OpenAL Soft sets
  // memory aside for every voice a context may play, used or not.
  static std::unique_ptr<OutputStream> Open(int rate, int sources = 1);
  ~OutputStream() override;
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  int QueuedFrames() override;
  bool Playing() override;
  void Queue(const float* samples, int frames) override;
  void Play() override;
  // Stops the source, takes every buffer back and pauses the device
  // (ALC_SOFT_pause_device) so that its mixer stops; Wake resumes it.
  void Rest() override;
  void Wake() override;

  unsigned source() const { return source_; }
  void* context() const { return context_; }
  void* device() const { return device_; }

 private:
  OutputStream() = default;
  void Reclaim();

  void* device_ = nullptr;
  void* context_ = nullptr;
  int rate_ = 0;
  unsigned source_ = 0;
  struct Queued {
    unsigned buffer;
    int frames;
  };
  std::vector<Queued> queued_;  // oldest first
  std::vector<unsigned> free_;  // buffers to fill
  std::vector<unsigned> allBuffers_;
  // Buffers at the end of the queue that were queued on the stopped source
  // and wait for the next Play().
  int unplayed_ = 0;
  bool paused_ = false;
};
