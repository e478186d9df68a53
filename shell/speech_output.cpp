/*
 * Turns requests from the main thread into calls on a speech connection that the worker thread
 * alone uses. Each request sets flags or text in Shared under its mutex and wakes Work, which
 * takes the whole mailbox at once and talks to the server with the mutex released. Requests taken
 * in one pass run as open, cancel, say, close, whatever order they were posted in. Failures wait
 * in Shared for TakeFailure.
 */
#include "shell/speech_output.h"

#include <libspeechd.h>
#include <signal.h>

#include <cstdlib>
#include <ctime>

namespace {

// Every asynchronous signal stays with the main thread; SIGPIPE from a
// closed socket becomes EPIPE here.
void BlockSignalsOfThisThread() {
  sigset_t all;
  sigfillset(&all);
  for (int fatal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigdelset(&all, fatal);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

// A SIGPIPE left pending by a write to a closed socket would wait forever.
void DropPendingSigpipe() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  const timespec now = {0, 0};
  // The zero timeout makes this a poll that ends as soon as no SIGPIPE is pending. It relies on
  // the signal being blocked in this thread.
  while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
  }
}

SPDConnection* Connect(std::string* failure) {
  char* error = nullptr;
  SPDConnection* connection =
      spd_open2("kvtr", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
  if (connection == nullptr) {
    *failure = error != nullptr && error[0] != '\0' ? error : "cannot connect";
    // The library's own messages may end in a line break.
    while (!failure->empty() && (failure->back() == '\n' || failure->back() == '\r'))
      failure->pop_back();
  }
  std::free(error);
  return connection;
}

}  // namespace

KoSpeechOutput::KoSpeechOutput() : shared_(std::make_shared<Shared>()) {
  // The detached thread holds its own shared_ptr, which keeps the mailbox alive after this object
  // is gone.
  std::thread(Work, shared_).detach();
}

KoSpeechOutput::~KoSpeechOutput() {
  Post([](Shared& s) { s.quit = true; });
}

// A plain function pointer fits only lambdas without captures, so Speak, which has a text to
// carry, repeats these steps itself.
void KoSpeechOutput::Post(void (*change)(Shared&)) {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    change(*shared_);
  }
  shared_->wake.notify_one();
}

void KoSpeechOutput::Open() {
  Post([](Shared& s) {
    s.open = true;
    // The later of Open and Close wins: Close then Open within one pass keeps an existing
    // connection.
    s.close = false;
  });
}

void KoSpeechOutput::Close() {
  Post([](Shared& s) {
    s.close = true;
    s.open = false;
  });
}

void KoSpeechOutput::Cancel() {
  Post([](Shared& s) {
    // Cancel then Speak within one pass silences the old speech and still says the new text,
    // because the worker cancels first.
    s.cancel = true;
    s.hasText = false;  // what was not sent yet is cancelled too
  });
}

void KoSpeechOutput::Speak(const String& text) {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->text = EncodeUtf8(text);
    shared_->hasText = true;
  }
  shared_->wake.notify_one();
}

String KoSpeechOutput::TakeFailure() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  String failure = DecodeUtf8(shared_->failure);
  shared_->failure.clear();
  return failure;
}

void KoSpeechOutput::Work(std::shared_ptr<Shared> shared) {
  BlockSignalsOfThisThread();
  SPDConnection* connection = nullptr;
  for (;;) {
    bool open, close, cancel, hasText, quit;
    std::string text;
    {
      std::unique_lock<std::mutex> lock(shared->mutex);
      shared->wake.wait(lock, [&] {
        return shared->quit || shared->open || shared->close || shared->cancel || shared->hasText;
      });
      open = shared->open;
      close = shared->close;
      cancel = shared->cancel;
      hasText = shared->hasText;
      quit = shared->quit;
      text.swap(shared->text);
      shared->open = shared->close = shared->cancel = shared->hasText = false;
    }
    // Quit goes before the rest of the pass, so text taken along with it is not sent.
    if (quit) break;

    std::string failure;
    if (open && connection == nullptr) connection = Connect(&failure);
    bool lost = false;
    if (connection != nullptr && cancel) lost = spd_cancel(connection) != 0;
    if (connection != nullptr && hasText && !lost)
      lost = spd_say(connection, SPD_TEXT, text.c_str()) < 0;
    if (lost) {
      DropPendingSigpipe();
      failure = "the speech server went away";
    }
    if (connection != nullptr && (lost || close)) {
      spd_close(connection);
      connection = nullptr;
      DropPendingSigpipe();
    }
    if (!failure.empty()) {
      std::lock_guard<std::mutex> lock(shared->mutex);
      shared->failure = failure;
      // Nothing waiting can be spoken now; a later Open starts afresh.
      shared->hasText = shared->cancel = false;
    }
  }
  if (connection != nullptr) spd_close(connection);
}
