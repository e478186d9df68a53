// The sound card's side of live playback: the output device (opened as the
// tracker always has, with the same messages when it cannot be), a context
// on it and one streaming source whose queue of buffers the program fills
// tick by tick (see TickStream). Played buffers are taken back and reused,
// so a steady stream allocates nothing.
//
// Owned by the tracker's gxtkAudio; used by one thread at a time: the main
// thread, or the audio thread once the stream is handed to it. Every call
// makes the output context current for this thread (LoopbackDevice::Binding)
// and gives the previous one back, so the process-wide context can stay with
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

  // False once the device is lost (the sound server went away, the card
  // was unplugged) or after a Reconnect that failed; the stream then plays
  // nothing and only Reconnect may be called.
  bool Connected();
  // Closes the device and opens the default output device again, quietly:
  // true when it could, with an empty queue and the source stopped.
  bool Reconnect();

  unsigned source() const { return source_; }
  void* context() const { return context_; }
  void* device() const { return device_; }

 private:
  OutputStream() = default;
  // Opens device, context, source and buffers. At start (`atStart`) any
  // device will do and a failure is printed; later only the default device
  // is tried, quietly.
  bool Connect(bool atStart);
  void Disconnect();
  void Reclaim();

  void* device_ = nullptr;
  void* context_ = nullptr;
  int rate_ = 0;
  int sources_ = 1;
  bool canDisconnect_ = false;  // the device reports its loss (ALC_EXT_disconnect)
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
