#include "storage/songs_folder.h"

#include "storage/paths.h"

namespace {

String folderOverride;

}  // namespace

String SongsFolder() {
  String folder = folderOverride.empty() ? ResolvePath(u"tamarind://data/songs/") : folderOverride;
  if (!folder.empty() && folder.back() != u'/') folder.push_back(u'/');
  return folder;
}

String AutosaveFolder() { return SongsFolder() + u"autosave/"; }

bool StaysInsideSongsFolder(const String& name) {
  if (!name.empty() && name.front() == u'/') return false;
  int depth = 0;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find(u'/', start);
    if (slash == String::npos) slash = name.size();
    String part = name.substr(start, slash - start);
    start = slash + 1;
    if (part == u"..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != u".") {
      ++depth;
    }
  }
  return true;
}

String NameInsideSongsFolder(const String& path) {
  const String folder = SongsFolder();
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return String();
  String name = path.substr(folder.size());
  return StaysInsideSongsFolder(name) ? name : String();
}

void SetSongsFolderForTesting(const String& folder) { folderOverride = folder; }
