// Spoken output through the desktop's speech server, the only place that
// names libspeechd.
//
// SpeechOutput is what the tracker talks to; tests put a recorder in its
// place. KoSpeechOutput is the real one: a worker thread owns the connection
// and takes requests from a one-slot mailbox, so the main thread never waits
// for the server, however slow or stuck it is. A newer text replaces one the
// worker has not sent yet: navigation never queues up behind old speech.
//
// The connection is made with the library's defaults: SPEECHD_ADDRESS when
// set, else the user's own socket, and the server is started when it is not
// running and the user has not disabled that (autospawn).
//
// Threads: every member function on the main thread. The worker blocks
// every signal but the synchronous fatal ones, so a server that closes the
// socket gives it EPIPE rather than killing the process with SIGPIPE.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/text.h"

class SpeechOutput {
 public:
  virtual ~SpeechOutput() = default;
  // Connects (again) in the background; a failure turns up in TakeFailure.
  virtual void Open() = 0;
  // Lets the server go after what was given to Speak has been sent.
  virtual void Close() = 0;
  // Silences what is still being spoken.
  virtual void Cancel() = 0;
  virtual void Speak(const String& text) = 0;
  // Why speech stopped since the last call (no server, or the server went
  // away), or "" when it did not. Speech stays closed until Open.
  virtual String TakeFailure() = 0;
};

class KoSpeechOutput : public SpeechOutput {
 public:
  KoSpeechOutput();
  // Never waits for the worker: a stuck server must not hold up the end of
  // the process. The worker is told to stop and left to finish on its own.
  ~KoSpeechOutput() override;
  KoSpeechOutput(const KoSpeechOutput&) = delete;
  KoSpeechOutput& operator=(const KoSpeechOutput&) = delete;

  void Open() override;
  void Close() override;
  void Cancel() override;
  void Speak(const String& text) override;
  String TakeFailure() override;

 private:
  // The mailbox and the worker's report, shared with the worker, which may
  // outlive this object.
  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    bool open = false, close = false, cancel = false, quit = false;
    bool hasText = false;
    std::string text;     // UTF-8, the newest not yet sent
    std::string failure;  // set by the worker, taken by the main thread
  };
  static void Work(std::shared_ptr<Shared> shared);
  void Post(void (*change)(Shared&));

  std::shared_ptr<Shared> shared_;
};
