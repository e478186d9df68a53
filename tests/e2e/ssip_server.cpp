/*
 * Runs a line-based speech server on a Unix socket and records what its clients ask. The
 * constructor binds the socket and starts one thread; that thread's poll loop in Serve cuts each
 * client's bytes into lines, and HandleLine turns them into log entries and replies. mutex_ guards
 * log_, stuck_ and stopped_, which the test's thread and the server thread share, while the state
 * of each client lives inside Serve and needs no lock. Stop wakes the loop through a pipe and
 * joins the thread before it closes the listening socket.
 */
#include "tests/e2e/ssip_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>

namespace {

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

SsipTestServer::SsipTestServer(const std::string& socketPath) : path_(socketPath) {
  ::unlink(path_.c_str());
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // The path needs room for its terminating null, which strcpy also writes: a 108-byte sun_path
  // takes at most 107 characters.
  if (path_.size() >= sizeof address.sun_path) return;
  std::strcpy(address.sun_path, path_.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 8) != 0 || ::pipe2(wakeFds_, O_CLOEXEC) != 0) {
    ::close(fd);
    return;
  }
  // Set before the thread starts, because Serve reads it without a lock. After an early return it
  // stays -1, which listening() reports.
  listenFd_ = fd;
  thread_ = std::thread([this] { Serve(); });
}

SsipTestServer::~SsipTestServer() {
  Stop();
  if (wakeFds_[0] >= 0) ::close(wakeFds_[0]);
  if (wakeFds_[1] >= 0) ::close(wakeFds_[1]);
}

void SsipTestServer::Stop() {
  {
    // Released before the join below: the server thread takes the same mutex in HandleLine and
    // Reply, so holding it here could deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
  }
  // Serve does not look at stopped_; only an event on this pipe ends its loop, so without the byte
  // the join would not return.
  if (wakeFds_[1] >= 0) {
    const char byte = 1;
    (void)!::write(wakeFds_[1], &byte, 1);
  }
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
  ::unlink(path_.c_str());
}

std::vector<std::string> SsipTestServer::Log() {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

std::vector<std::string> SsipTestServer::Spoken() {
  std::vector<std::string> texts;
  for (const std::string& entry : Log())
    if (entry.rfind("SPEAK ", 0) == 0) texts.push_back(entry.substr(6));
  return texts;
}

bool SsipTestServer::WaitForSpoken(const std::string& text, size_t from,
                                   std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const std::vector<std::string> spoken = Spoken();
    // With from = 2 the first two texts are skipped, so an earlier identical text does not count.
    for (size_t i = from; i < spoken.size(); ++i)
      if (spoken[i] == text) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void SsipTestServer::SetStuck(bool stuck) {
  std::lock_guard<std::mutex> lock(mutex_);
  stuck_ = stuck;
}

void SsipTestServer::Reply(int fd, const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stuck_) return;
  }
  const std::string line = text + "\r\n";
  (void)!::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
}

bool SsipTestServer::HandleLine(int fd, std::string line, std::string& message, bool& inText) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (inText) {
    if (line == ".") {
      inText = false;
      {
        // Logged before the reply, so a client that has its 225 can rely on the entry being there.
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back("SPEAK " + message);
      }
      Reply(fd, "225-1");
      Reply(fd, "225 OK MESSAGE QUEUED");
      return true;
    }
    // "..x" becomes ".x".
    if (line.rfind("..", 0) == 0) line.erase(0, 1);  // a text line that began with "."
    message += message.empty() ? line : "\n" + line;
    return true;
  }
  const std::string command = Upper(line.substr(0, line.find(' ')));
  if (command == "SPEAK") {
    inText = true;
    message.clear();
    Reply(fd, "230 OK RECEIVING DATA");
  } else if (command == "CANCEL") {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      log_.push_back("CANCEL");
    }
    Reply(fd, "210 OK CANCELED");
  } else if (command == "QUIT") {
    Reply(fd, "231 HAPPY HACKING");
    return false;
  } else if (command == "SET") {
    Reply(fd, "208 OK");
  } else {
    Reply(fd, "200 OK");
  }
  return true;
}

void SsipTestServer::Serve() {
  struct Client {
    std::string buffer, message;
    bool inText = false;
  };
  std::map<int, Client> clients;
  for (;;) {
    // Slots 0 and 1 are fixed, so clients start at index 2 below. One accepted in this round is
    // polled from the next.
    std::vector<pollfd> fds = {{wakeFds_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
    for (const auto& entry : clients) fds.push_back({entry.first, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 1000) < 0) continue;
    if (fds[0].revents) break;
    if (fds[1].revents & POLLIN) {
      int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) clients[client];
    }
    for (size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      const int fd = fds[i].fd;
      Client& client = clients[fd];
      char bytes[4096];
      const ssize_t got = ::read(fd, bytes, sizeof bytes);
      bool keep = got > 0;
      if (keep) client.buffer.append(bytes, static_cast<size_t>(got));
      size_t end;
      // One read may hold several lines or end inside one: "SET a\nSPE" handles the SET and leaves
      // "SPE" for the next read.
      while (keep && (end = client.buffer.find('\n')) != std::string::npos) {
        std::string line = client.buffer.substr(0, end);
        client.buffer.erase(0, end + 1);
        keep = HandleLine(fd, line, client.message, client.inText);
      }
      if (!keep) {
        ::close(fd);
        clients.erase(fd);
      }
    }
  }
  for (const auto& entry : clients) ::close(entry.first);
}
