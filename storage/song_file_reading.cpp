#include "storage/song_file_reading.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

const char kNotARegularFile[] = "not a regular file";
const char kFileTooLarge[] = "file too large";

namespace {

// The checks made before and after opening: a path that changed in between
// is judged by what was opened.
bool Acceptable(const struct stat& info, std::string* reason) {
  if (!S_ISREG(info.st_mode)) {
    *reason = kNotARegularFile;
    return false;
  }
  if (info.st_size > kLargestSongFileBytes) {
    *reason = kFileTooLarge;
    return false;
  }
  return true;
}

}  // namespace

bool ReadSongFileBytes(const std::string& path, std::string* bytes, std::string* reason) {
  bytes->clear();
  // A socket cannot be opened at all, so what the path is comes first.
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    *reason = std::strerror(errno);
    return false;
  }
  if (!Acceptable(info, reason)) return false;
  // Non-blocking: a named pipe put in place after the look above does not
  // hold the open until a writer comes.
  const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  bool ok = fstat(file, &info) == 0;
  if (!ok) *reason = std::strerror(errno);
  ok = ok && Acceptable(info, reason);
  char chunk[65536];
  while (ok) {
    const ssize_t got = read(file, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *reason = std::strerror(errno);
      ok = false;
    } else if (got == 0) {
      break;
    } else if (bytes->size() + static_cast<size_t>(got) > kLargestSongFileBytes) {
      *reason = kFileTooLarge;  // grew while being read
      ok = false;
    } else {
      bytes->append(chunk, static_cast<size_t>(got));
    }
  }
  close(file);
  if (!ok) bytes->clear();
  return ok;
}
