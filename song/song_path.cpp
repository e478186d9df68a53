#include "song/song_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "song/song_text.h"
#include "storage/text_decoder.h"

namespace {

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* reason) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    *reason = std::strerror(errno);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    *reason = std::strerror(EISDIR);
    return false;
  }
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *reason = std::strerror(errno);
    return false;
  }
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->append(chunk, got);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) *reason = std::strerror(error);
  return !failed;
}

}  // namespace

bool LoadSongFile(const std::string& path, std::string* reason) {
  std::string bytes, why;
  if (!ReadWholeFile(path, &bytes, &why)) {
    if (reason) *reason = why;
    return false;
  }
  const String text = DecodeText(bytes);
  why = SongTextProblem(text);
  if (why.empty() && LoadSongFromText(text)) return true;
  if (reason) *reason = why;
  return false;
}

std::string FileNameOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
