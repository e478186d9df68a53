#include "storage/paths.h"

#include <limits.h>
#include <unistd.h>

namespace {

String appDirectory;
String internalDirectory;
String executableOverride;

bool StartsWith(const String& text, const String& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

String RunningExecutable() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return String();
  return DecodeUtf8(std::string(buffer, static_cast<size_t>(n)));
}

}  // namespace

String MakeDataPath(const String& path) {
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
  internalDirectory.clear();
}

String ResolvePath(const String& path) {
  static const String kData = u"tamarind://data/";
  static const String kInternal = u"tamarind://internal/";
  static const String kExternal = u"tamarind://external/";
  if (StartsWith(path, kData)) return AppDirectory() + u"/data/" + path.substr(kData.size());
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
