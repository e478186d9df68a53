#include "song/song_file.h"

#include <sys/stat.h>

#include <cstdio>

#include "song/song.h"
#include "song/song_text.h"
#include "storage/dialogs.h"
#include "storage/file_stream.h"
#include "storage/paths.h"
#include "storage/text_file.h"

namespace {

const String kSongFolder = u"tamarind://data/songs/";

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

}  // namespace

String SaveSong(const String& name) {
  if (name.empty()) return u"Enter a Name...";
  if (!AskOkCancel(u"File Operation",
                   u"There might be an existing File ! Do you really want to continue ?", false))
    return u"Save Failed...";
  if (!ReplaceFile(kSongFolder + name, BuildSongText())) return u"Saving Failed!";
  return u"File Saved...";
}

String SongNameOfPath(const String& path) {
  static const String kFolder = u"songs";
  for (size_t at = path.size(); at-- > kFolder.size();) {
    if (path[at] == u'/' && path.compare(at - kFolder.size(), kFolder.size(), kFolder) == 0)
      return path.substr(at + 1);
  }
  return path.size() > 1 ? path.substr(1) : String();
}

String LoadSong() {
  songFileName = ChooseFile(u"Select a File from DATA/SONGS/ to Load!", u"SongData:dat", false,
                            u"data/songs/");
  songFileName = SongNameOfPath(songFileName);
  if (!LoadSongFromText(LoadText(kSongFolder + songFileName))) return u"Loading Failed!";
  return u"File Loaded...";
}
