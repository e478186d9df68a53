#include "song/song_path.h"

#include "song/song_text.h"
#include "storage/song_file_reading.h"
#include "storage/text_decoder.h"

bool LoadSongFile(const std::string& path, std::string* reason) {
  std::string bytes, why;
  if (!ReadSongFileBytes(path, &bytes, &why)) {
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
