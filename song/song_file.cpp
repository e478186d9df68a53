#include "song/song_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "song/song.h"
#include "song/song_text.h"
#include "storage/dialogs.h"
#include "storage/file_stream.h"
#include "storage/paths.h"
#include "storage/songs_folder.h"
#include "storage/text_file.h"

namespace {

// Writes text to a new file beside target and renames it over target once
// every byte is on disk; on any failure the new file is removed and target
// stays as it was.
bool ReplaceFile(const String& target, const String& text) {
  const String temporary = target + u".saving";
  c_FileStream* stream = c_FileStream::Open(temporary, u"w");
  if (!stream) return false;
  bool written = true;
  try {
    stream->WriteText(text, u"utf8");
    written = stream->Flush();
  } catch (const c_StreamWriteError&) {
    written = false;
  }
  if (stream->CloseFile() != 0) written = false;
  delete stream;

  const std::string from = NativePath(temporary);
  const std::string to = NativePath(target);
  struct stat old;
  if (written && stat(to.c_str(), &old) == 0) chmod(from.c_str(), old.st_mode & 07777);
  if (written && std::rename(from.c_str(), to.c_str()) == 0) return true;
  std::remove(from.c_str());
  return false;
}

String Save(const String& typedName, bool ask) {
  if (typedName.empty()) return u"Enter a Name...";
  const String name = WithSongExtension(typedName);
  if (!StaysInsideSongsFolder(name)) {
    std::fprintf(stderr, "Not saved: the name \"%s\" leads out of the songs folder %s\n",
                 EncodeUtf8(name).c_str(), EncodeUtf8(SongsFolder()).c_str());
    return u"Saving Failed!";
  }
  if (ask &&
      !AskOkCancel(u"File Operation",
                   u"There might be an existing File ! Do you really want to continue ?", false))
    return u"Save Failed...";
  std::string why;
  if (!MakeSongsFolder(&why)) {
    std::fprintf(stderr, "kvtr: saving failed: %s\n", why.c_str());
    return u"Saving Failed!";
  }
  if (!ReplaceFile(SongsFolder() + name, BuildSongText())) return u"Saving Failed!";
  return u"File Saved...";
}

}  // namespace

String SaveSong(const String& name) { return Save(name, true); }

String SaveSongWithoutAsking(const String& name) { return Save(name, false); }

String WithSongExtension(const String& name) {
  size_t partStart = name.rfind(u'/');
  partStart = partStart == String::npos ? 0 : partStart + 1;
  if (partStart == name.size()) return name;  // empty, or a folder
  size_t dot = name.rfind(u'.');
  if (dot != String::npos && dot > partStart && dot + 1 < name.size()) return name;
  return name.back() == u'.' ? name + u"dat" : name + u".dat";
}

String SongNameOfPath(const String& path) {
  // Inside the songs folder everything below it is kept, even a subfolder
  // that is itself called "songs".
  const String inside = NameInsideSongsFolder(path);
  if (!inside.empty()) return inside;
  static const String kFolder = u"songs";
  for (size_t at = path.size(); at-- > kFolder.size();) {
    if (path[at] == u'/' && path.compare(at - kFolder.size(), kFolder.size(), kFolder) == 0)
      return path.substr(at + 1);
  }
  return path.size() > 1 ? path.substr(1) : String();
}

bool ReadSongFile(const String& path, bool complete) {
  String text = LoadText(path);
  if (complete && !IsCompleteSongText(text)) return false;
  return LoadSongFromText(text);
}

String LoadSong() {
  // "All files" shows songs saved under names without the extension.
  String chosen = ChooseFile(u"Select a File from DATA/SONGS/ to Load!",
                             u"SongData:dat;All files:*", false, MadeSongsFolder());
  String name = SongNameOfPath(chosen);
  if (chosen.empty() || !ReadSongFile(SongsFolder() + name)) return u"Loading Failed!";
  songFileName = name;
  return u"File Loaded...";
}
