/*
 * Turns virtual paths into native ones and opens files through them. ResolvePath matches the
 * prefix and puts the rest under the songs folder, the data folder or a folder beside the
 * executable; NativePath and OpenNativeFile build on it, and an empty result means no file. Apart
 * from the songs folder, the base folders start from AppDirectory. They are cached in file-level
 * strings where empty means not looked up yet, so SetExecutablePathForTesting has to clear them
 * together.
 */
#include "storage/paths.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "storage/songs_folder.h"

#ifndef KVTR_INSTALLED_DATA
// Relative to the executable's folder; the build may define another value.
#define KVTR_INSTALLED_DATA "../share/kvtr"
#endif

namespace fs = std::filesystem;

namespace {

String appDirectory;
String dataDirectory;
String internalDirectory;
String executableOverride;

bool StartsWith(const String& text, const String& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

String RunningExecutable() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return String();
  return DecodeUtf8(std::string(buffer, static_cast<size_t>(n)));
}

}  // namespace

String MakeDataPath(const String& path) {
  // A scheme counts only when its colon stands right before the first "/". In "C:/a.png" they are
  // at 1 and 2; in "dir/x:/a.png" the first "/" is at 3 but the colon at 5, so that is a bare
  // name.
  size_t schemeColon = path.find(u":/");
  if (schemeColon != String::npos && path.find(u'/') == schemeColon + 1) return path;
  if (StartsWith(path, u"./") || StartsWith(path, u"/")) return path;
  return u"tamarind://data/" + path;
}

String DirectoryOfExecutable(const String& executablePath) {
  String path = executablePath;
  for (char16_t& c : path)
    if (c == u'\\') c = u'/';
  size_t slash = path.rfind(u'/');
  return slash == String::npos ? String() : path.substr(0, slash);
}

String AppDirectory() {
  if (appDirectory.empty())
    appDirectory = DirectoryOfExecutable(executableOverride.empty() ? RunningExecutable()
                                                                    : executableOverride);
  return appDirectory;
}

void SetExecutablePathForTesting(const String& executablePath) {
  executableOverride = executablePath;
  appDirectory.clear();
  dataDirectory.clear();
  internalDirectory.clear();
}

std::vector<String> DataFolderCandidates() {
  const std::string app = EncodeUtf8(AppDirectory());
  // Folds the ".." by text alone, without looking at the disk: "/opt/kv/bin/../share/kvtr" becomes
  // "/opt/kv/share/kvtr".
  const fs::path installed = (fs::path(app) / KVTR_INSTALLED_DATA).lexically_normal();
  return {AppDirectory() + u"/data", DecodeUtf8(installed.string())};
}

String DataFolder() {
  if (dataDirectory.empty()) {
    const std::vector<String> candidates = DataFolderCandidates();
    dataDirectory = candidates.front();
    for (const String& folder : candidates) {
      if (fs::is_directory(EncodeUtf8(folder))) {
        dataDirectory = folder;
        break;
      }
    }
  }
  return dataDirectory;
}

std::string DataFolderProblem(const std::vector<std::string>& files) {
  const std::string folder = EncodeUtf8(DataFolder());
  // Checked first, since without the folder every file would be listed as missing.
  if (!fs::is_directory(folder)) {
    std::string looked;
    for (const String& candidate : DataFolderCandidates())
      looked += (looked.empty() ? "" : " and ") + EncodeUtf8(candidate);
    return "no data folder found: looked in " + looked;
  }
  std::string missing;
  for (const std::string& file : files)
    if (!fs::is_regular_file(folder + "/" + file)) missing += (missing.empty() ? "" : ", ") + file;
  if (missing.empty()) return std::string();
  return "the data folder " + folder + " is incomplete: missing " + missing;
}

String ResolvePath(const String& path) {
  static const String kSongs = u"tamarind://data/songs";
  static const String kData = u"tamarind://data/";
  static const String kInternal = u"tamarind://internal/";
  static const String kExternal = u"tamarind://external/";
  // Has to come before the data prefix, which matches these paths too. The test of the next
  // character keeps "songsheet.txt" in the data folder.
  if (StartsWith(path, kSongs) && (path.size() == kSongs.size() || path[kSongs.size()] == u'/')) {
    const String songs = SongsFolder();  // "" without a home folder: no file
    if (songs.empty()) return String();
    // The songs folder ends in "/" and the rest of the path begins with one, so one of them is
    // cut.
    return songs.substr(0, songs.size() - 1) + path.substr(kSongs.size());
  }
  if (StartsWith(path, kData)) return DataFolder() + u"/" + path.substr(kData.size());
  if (StartsWith(path, kInternal)) {
    if (internalDirectory.empty()) internalDirectory = AppDirectory() + u"/internal";
    return internalDirectory + u"/" + path.substr(kInternal.size());
  }
  if (StartsWith(path, kExternal))
    return AppDirectory() + u"/external/" + path.substr(kExternal.size());
  if (StartsWith(path, u"tamarind:")) return String();
  return path;
}

std::string NativePath(const String& path) { return EncodeUtf8(ResolvePath(path)); }

FILE* OpenNativeFile(const String& path, const char* mode) {
  // Linux takes UTF-8 file names, so no wide-character open is needed.
  std::string native = NativePath(path);
  if (native.empty()) return nullptr;
  return std::fopen(native.c_str(), mode);
}

std::string EnvironmentValue(const char* name) {
  // A variable set to nothing gives the same "" as one that is not set.
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}
