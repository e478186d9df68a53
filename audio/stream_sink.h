// Where the live output's ticks go: a queue of mixed frames that a sound
// card plays at its own pace. OutputStream is the real one (a streaming
// OpenAL source on the output device); tests stand in a simulated card with
// a clock of its own. Called by TickStream on the main thread.
#pragma once

class StreamSink {
 public:
  virtual ~StreamSink() = default;
  // Frames queued and not played yet; played buffers are taken back first.
  virtual int QueuedFrames() = 0;
  // False before the first Play() and after the queue ran dry.
  virtual bool Playing() = 0;
  // Appends frames (mono float) to the queue; keeps playing if it plays.
  virtual void Queue(const float* samples, int frames) = 0;
  // Starts (or restarts) playing from the oldest queued frame.
  virtual void Play() = 0;
  // Nothing but silence is coming: stops playing, drops what is queued and
  // lets the card rest, so that it mixes nothing until Wake().
  virtual void Rest() = 0;
  virtual void Wake() = 0;
};
