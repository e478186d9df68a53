/*
 * Saves the song to a file and loads it back, inside the songs folder or elsewhere. Saving builds
 * the whole text first and hands it to ReplaceFile; loading reads bytes, decodes them and passes
 * the text to LoadSongFromText. The save and load commands return a status text, and their
 * failures to read or write also go to stderr and a message box. outsideSongFile links the two
 * directions: opening a file sets or clears it, and a save into the songs folder clears it.
 */
#include "song/song_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "song/song.h"
#include "song/song_text.h"
#include "storage/dialogs.h"
#include "storage/file_stream.h"
#include "storage/paths.h"
#include "storage/song_file_reading.h"
#include "storage/songs_folder.h"
#include "storage/text_decoder.h"

// Path of the opened song when it lies outside the songs folder, otherwise empty.
String outsideSongFile;

namespace {

constexpr char16_t kSavingFailed[] = u"Saving Failed!";

// Writes text to a new file beside target and renames it over target once
// every byte is on disk; on any failure the new file is removed, target
// stays as it was and *why holds the system's reason.
bool ReplaceFile(const String& target, const String& text, std::string* why) {
  // Beside the target, so both names are in one folder and the rename need not cross file systems.
  const String temporary = target + u".saving";
  // Cleared so that an older error is not reported as the reason when Open fails without setting
  // one.
  errno = 0;
  c_FileStream* stream = c_FileStream::Open(temporary, u"w");
  if (!stream) {
    *why = std::strerror(errno ? errno : EIO);
    return false;
  }
  bool written = true;
  int error = 0;
  try {
    stream->WriteText(text, u"utf8");
    written = stream->Flush();
  } catch (const c_StreamWriteError&) {
    written = false;
  }
  // Taken before CloseFile, which may change errno.
  if (!written) error = errno;
  // Closing can fail too, and then the file must not replace the target; an earlier error is kept
  // as the reason.
  if (stream->CloseFile() != 0 && written) {
    written = false;
    error = errno;
  }
  delete stream;

  const std::string from = NativePath(temporary);
  const std::string to = NativePath(target);
  struct stat old;
  // The rename brings the new file's permissions along, so those of the old file are copied to it
  // first.
  if (written && stat(to.c_str(), &old) == 0) chmod(from.c_str(), old.st_mode & 07777);
  if (written && std::rename(from.c_str(), to.c_str()) == 0) return true;
  if (written) error = errno;
  std::remove(from.c_str());
  *why = std::strerror(error ? error : EIO);
  return false;
}

// The failure where the person looks: the status, a line on stderr and a
// message naming the file and the reason.
String SaveFailed(const String& file, const std::string& why) {
  std::fprintf(stderr, "kvtr: cannot save %s: %s\n", EncodeUtf8(file).c_str(), why.c_str());
  ShowError(u"KVTR", u"Cannot save " + file + u": " + DecodeUtf8(why));
  return kSavingFailed;
}

bool ConfirmOverwrite() {
  return AskOkCancel(u"File Operation",
                     u"There might be an existing File ! Do you really want to continue ?", false);
}

String Save(const String& typedName, bool ask) {
  if (typedName.empty()) return u"Enter a Name...";
  const String name = WithSongExtension(typedName);
  // Checked before the question and before any folder is made, so a refused name leaves the disk
  // untouched.
  if (!StaysInsideSongsFolder(name))
    return SaveFailed(name, "the name leads out of the songs folder " + EncodeUtf8(SongsFolder()));
  if (ask && !ConfirmOverwrite()) return u"Save Failed...";
  std::string why;
  if (!MakeSongsFolder(&why)) return SaveFailed(SongsFolder() + name, why);
  if (!ReplaceFile(SongsFolder() + name, BuildSongText(), &why))
    return SaveFailed(SongsFolder() + name, why);
  // The song now belongs to the songs folder, so SongIsFromOutside must turn false.
  outsideSongFile.clear();
  return u"File Saved...";
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
String FileNameOf(const String& path) { return path.substr(path.rfind(u'/') + 1); }

String LoadFailed(const String& file, const std::string& why) {
  std::fprintf(stderr, "kvtr: cannot load %s: %s\n", EncodeUtf8(file).c_str(), why.c_str());
  ShowError(u"KVTR", u"Cannot load " + file + u": " + DecodeUtf8(why));
  return u"Loading Failed!";
}

}  // namespace

String SaveSong(const String& name) { return Save(name, true); }

String SaveSongWithoutAsking(const String& name) { return Save(name, false); }

bool SongIsFromOutside() {
  // The name is compared as well: once songFileName is changed, the song no longer counts as the
  // outside file.
  return !outsideSongFile.empty() && songFileName == FileNameOf(outsideSongFile);
}

// Needs outsideSongFile to be set. The path is used as it stands, with no extension added and no
// folder check.
String SaveSongToOutsideFile(bool ask) {
  if (ask && !ConfirmOverwrite()) return u"Save Failed...";
  std::string why;
  if (!ReplaceFile(outsideSongFile, BuildSongText(), &why)) return SaveFailed(outsideSongFile, why);
  return u"File Saved...";
}

void OpenedFromPath(const String& path) {
  const String inside = NameInsideSongsFolder(path);
  songFileName = inside.empty() ? FileNameOf(path) : inside;
  if (inside.empty()) {
    outsideSongFile = path;
  } else {
    outsideSongFile.clear();
  }
}

// "tune" and "tune." both become "tune.dat", while "TUNE.DAT" stays. A last part that is just
// ".dat" has no name before it and becomes ".dat.dat".
String WithSongExtension(const String& name) {
  const size_t partStart = name.rfind(u'/') == String::npos ? 0 : name.rfind(u'/') + 1;
  if (partStart == name.size()) return name;  // empty, or a folder
  static const String kExtension = u".dat";
  if (name.size() - partStart > kExtension.size()) {
    String end = name.substr(name.size() - kExtension.size());
    for (char16_t& c : end)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (end == kExtension) return name;
  }
  return name.back() == u'.' ? name + u"dat" : name + kExtension;
}

String SongNameOfPath(const String& path) {
  // Inside the songs folder everything below it is kept, even a subfolder
  // that is itself called "songs".
  const String inside = NameInsideSongsFolder(path);
  if (!inside.empty()) return inside;
  static const String kFolder = u"songs";
  // Searches from the end, so the last matching folder counts: "/a/songs/b/c.dat" gives "b/c.dat".
  // The loop stops at index 5, where the compare still starts at 0.
  for (size_t at = path.size(); at-- > kFolder.size();) {
    if (path[at] == u'/' && path.compare(at - kFolder.size(), kFolder.size(), kFolder) == 0)
      return path.substr(at + 1);
  }
  return path.size() > 1 ? path.substr(1) : String();
}

bool ReadSongFile(const String& path, bool complete, std::string* reason) {
  std::string bytes, why;
  bool loaded = ReadSongFileBytes(NativePath(path), &bytes, &why);
  if (loaded) {
    const String text = DecodeText(bytes);
    // Tested before loading, so with complete set an incomplete text never reaches
    // LoadSongFromText.
    if (complete && !IsCompleteSongText(text)) {
      loaded = false;
    } else {
      loaded = LoadSongFromText(text);
    }
    // A failed read skips this block and keeps the reader's own reason. The reason is passed on
    // only after a failure, and the pointer may be null.
    if (!loaded) why = SongTextProblem(text);
    if (!loaded && why.empty()) why = "not a song file";
  }
  if (!loaded && reason) *reason = why;
  return loaded;
}

String LoadSong() {
  // "All files" shows songs saved under names without the extension.
  String chosen = ChooseFile(u"Select a File from DATA/SONGS/ to Load!",
                             u"SongData:dat;All files:*", false, MadeSongsFolder());
  // An empty choice ends here with just the status text, without a message box.
  if (chosen.empty()) return u"Loading Failed!";
  // A file outside the songs folder is read where it is and saved back there.
  std::string why;
  if (!ReadSongFile(chosen, false, &why)) return LoadFailed(chosen, why);
  // Only after a successful load, so a failed one leaves the song's name and its outside path as
  // they were.
  OpenedFromPath(chosen);
  return u"File Loaded...";
}
