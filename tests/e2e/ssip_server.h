// A small speech server for the end-to-end tests: it speaks the SSIP text
// protocol of the desktop's speech server on a private Unix socket (clients
// reach it through SPEECHD_ADDRESS=unix_socket:<path>) and keeps a log of
// what it was asked, instead of speaking. It answers SET, SPEAK (taking the
// text up to a lone "."), CANCEL and QUIT as the real server does, and
// anything else with a plain OK.
//
// Threads: one thread of its own serves every client; the log is read from
// the test's thread under a lock.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SsipTestServer {
 public:
  // Listens on socketPath (an old socket file there is removed first).
  explicit SsipTestServer(const std::string& socketPath);
  ~SsipTestServer();  // Stop()
  SsipTestServer(const SsipTestServer&) = delete;
  SsipTestServer& operator=(const SsipTestServer&) = delete;

  bool listening() const { return listenFd_ >= 0; }
  std::string address() const { return "unix_socket:" + path_; }

  // What the clients asked, in order: "SPEAK <text>" for each text, "CANCEL"
  // for each cancel; connections and other commands are not logged.
  std::vector<std::string> Log();
  // The texts alone, in order.
  std::vector<std::string> Spoken();
  // Waits until `text` has been spoken (after `from` earlier texts).
  bool WaitForSpoken(const std::string& text, size_t from = 0,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  // Stuck: reads on but never answers, as a server that hangs.
  void SetStuck(bool stuck);
  // The server goes away: every connection and the socket closed.
  void Stop();

 private:
  void Serve();
  // Handles one line of a client; false when the client is to be closed.
  bool HandleLine(int fd, std::string line, std::string& message, bool& inText);
  void Reply(int fd, const std::string& text);

  std::string path_;
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> log_;
  bool stuck_ = false;
  bool stopped_ = false;
};
