#include "storage/recovery_files.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "storage/songs_folder.h"

const char16_t kUnsavedMarker[] = u"unsaved-changes";

namespace {

namespace fs = std::filesystem;

constexpr char16_t kNoName[] = u"(new song)";
constexpr char16_t kExtension[] = u".dat";

bool KeptAsIs(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'.' || c == u'_' || c == u'-';
}

String Encoded(const String& name) {
  static const char kHex[] = "0123456789ABCDEF";
  String out;
  for (char16_t c : name) {
    if (KeptAsIs(c)) {
      out.push_back(c);
      continue;
    }
    for (unsigned char byte : EncodeUtf8(String(1, c))) {
      out.push_back(u'%');
      out.push_back(static_cast<char16_t>(kHex[byte >> 4]));
      out.push_back(static_cast<char16_t>(kHex[byte & 15]));
    }
  }
  return out;
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

std::string Decoded(const String& encoded) {
  std::string bytes;
  for (size_t i = 0; i < encoded.size(); ++i) {
    int high = i + 2 < encoded.size() && encoded[i] == u'%' ? HexValue(encoded[i + 1]) : -1;
    int low = high >= 0 ? HexValue(encoded[i + 2]) : -1;
    if (low >= 0) {
      bytes.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      bytes += EncodeUtf8(String(1, encoded[i]));
    }
  }
  return bytes;
}

// "YYYYMMDD-HHMMSS-mmm" of the current local time: sorts like the time.
String Stamp() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char text[96];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%03ld", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                now.tv_nsec / 1000000L);
  return FromLatin1(text);
}

// When a file was written: its stamp, and the "-n" suffix of a later one in the same
// millisecond (0 without one), so that "-1" sorts after no suffix and "-10" after "-9".
std::pair<String, long> WrittenAt(const String& fileName) {
  constexpr size_t kStampLength = 19;  // "YYYYMMDD-HHMMSS-mmm"
  const size_t at = fileName.rfind(u'@');
  if (at == String::npos) return {};
  String rest = fileName.substr(at + 1);
  const size_t dot = rest.rfind(u'.');
  if (dot != String::npos) rest.resize(dot);
  long suffix = 0;
  if (rest.size() > kStampLength + 1 && rest[kStampLength] == u'-') {
    for (size_t i = kStampLength + 1; i < rest.size() && rest[i] >= u'0' && rest[i] <= u'9'; ++i)
      suffix = std::min(suffix * 10 + (rest[i] - u'0'), 1000000L);
  }
  return {rest.substr(0, std::min(rest.size(), kStampLength)), suffix};
}

bool IsRecoveryFile(const String& fileName) {
  const String extension = kExtension;
  return fileName.size() > extension.size() + 1 && fileName.rfind(u'@') != String::npos &&
         fileName.compare(fileName.size() - extension.size(), extension.size(), extension) == 0;
}

std::string Native(const String& path) { return EncodeUtf8(path); }

}  // namespace

bool PrepareAutosaveFolder() {
  std::string why;
  if (!MakeSongsFolder(&why)) {
    std::fprintf(stderr, "Autosave failed: %s\n", why.c_str());
    return false;
  }
  const std::string folder = Native(AutosaveFolder());
  if (mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) {
    struct stat info;
    if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
  }
  std::fprintf(stderr, "Autosave failed: cannot create the folder %s (%s)\n", folder.c_str(),
               strerror(errno));
  return false;
}

String RecoveryFileName(const String& songName) {
  const String base = (songName.empty() ? String(kNoName) : Encoded(songName)) + u"@" + Stamp();
  String name = base + kExtension;
  // Two in the same millisecond: a suffix that sorts after the first.
  struct stat info;
  for (int n = 1; stat(Native(AutosaveFolder() + name).c_str(), &info) == 0; ++n)
    name = base + u"-" + FromLatin1(std::to_string(n)) + kExtension;
  return name;
}

String SongNameOfRecoveryFile(const String& fileName) {
  size_t at = fileName.rfind(u'@');
  String encoded = fileName.substr(0, at == String::npos ? fileName.size() : at);
  if (encoded == kNoName) return String();
  return DecodeUtf8(Decoded(encoded));
}

std::vector<String> RecoveryFilesNewestFirst() {
  std::vector<String> names;
  std::error_code error;
  for (fs::directory_iterator it(Native(AutosaveFolder()), error), end; !error && it != end;
       it.increment(error)) {
    String name = DecodeUtf8(it->path().filename().string());
    if (IsRecoveryFile(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) {
    const auto whenA = WrittenAt(a), whenB = WrittenAt(b);
    return whenA != whenB ? whenA > whenB : a > b;
  });
  for (String& name : names) name = AutosaveFolder() + name;
  return names;
}

void PruneRecoveryFiles(int keep) {
  std::vector<String> files = RecoveryFilesNewestFirst();
  for (size_t i = static_cast<size_t>(std::max(keep, 0)); i < files.size(); ++i)
    std::remove(Native(files[i]).c_str());
}

bool WriteRecoveryBytes(const String& fileName, const std::string& bytes) {
  if (!PrepareAutosaveFolder()) return false;
  const std::string target = Native(AutosaveFolder() + fileName);
  const std::string temporary = target + ".saving";
  int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool written = file >= 0;
  for (size_t done = 0; written && done < bytes.size();) {
    ssize_t n = write(file, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<size_t>(n);
  }
  int error = errno;
  if (file >= 0 && close(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && rename(temporary.c_str(), target.c_str()) != 0) {
    written = false;
    error = errno;
  }
  if (!written) {
    unlink(temporary.c_str());
    std::fprintf(stderr, "Autosave failed: cannot write %s (%s)\n", target.c_str(),
                 strerror(error));
    return false;
  }
  if (!SetUnsavedMarker())
    std::fprintf(stderr, "Autosave: cannot mark %s for recovery at the next start\n",
                 Native(AutosaveFolder()).c_str());
  PruneRecoveryFiles(kRecoveryFilesKept);
  return true;
}

bool UnsavedMarkerExists() {
  struct stat info;
  return stat(Native(AutosaveFolder() + kUnsavedMarker).c_str(), &info) == 0;
}

bool SetUnsavedMarker() {
  if (UnsavedMarkerExists()) return true;
  FILE* file = std::fopen(Native(AutosaveFolder() + kUnsavedMarker).c_str(), "w");
  if (!file) return false;
  std::fputs("The last run ended with unsaved changes; see the newest recovery file here.\n", file);
  return std::fclose(file) == 0;
}

void ClearUnsavedMarker() { std::remove(Native(AutosaveFolder() + kUnsavedMarker).c_str()); }
