/*
 * Opens the file once, lets the ending of the path alone pick the reader, and closes the file
 * whatever that reader returns.
 */
#include "audio/audio_decoder.h"

#include "audio/audio_readers.h"
#include "storage/paths.h"

namespace {

bool EndsWithIgnoringCase(const String& path, const char* ending) {
  const String suffix = FromLatin1(ending);
  if (path.size() < suffix.size()) return false;
  const size_t start = path.size() - suffix.size();
  for (size_t i = 0; i < suffix.size(); ++i) {
    char16_t c = path[start + i];
    // Folds A to Z in the path only, so the ending passed in must already be lower case.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

bool DecodeAudioFile(const String& path, DecodedAudio& out) {
  FILE* file = OpenNativeFile(path, "rb");
  if (!file) return false;
  bool ok = false;
  if (EndsWithIgnoringCase(path, ".wav")) {
    ok = ReadWavFile(file, out);
  } else if (EndsWithIgnoringCase(path, ".ogg")) {
    ok = ReadOggFile(file, out);
  }
  std::fclose(file);
  return ok;
}
