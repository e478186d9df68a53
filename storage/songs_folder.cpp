/*
 * Works out where songs are kept and fills that place from other folders, once for each source.
 * SongsFolder computes the path afresh at each call, and the other lookups build on it, so its ""
 * travels through them as "no folder". Both start-up copies go through CopySongsOnce, which lists
 * the source, copies what the target lacks and, after a run without failure, appends the source to
 * a note file in the target. That note on disk makes later calls skip the source; the only state
 * held in memory is the test override.
 */
#include "storage/songs_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "storage/paths.h"
#include "storage/text_decoder.h"

namespace fs = std::filesystem;

namespace {

// While non-empty it wins over the environment and is used as given, without being made absolute
// or normalised.
String folderOverride;

// Lists, one path a line, the old folders already copied into this folder.
constexpr char kCopyNote[] = ".copied-from";
constexpr char kUnfinishedSuffix[] = ".saving";  // a save that never completed

std::string HomeFolder() {
  std::string home = EnvironmentValue("HOME");
  if (!home.empty()) return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  // A return of 0 with found still null means that the user has no entry. The folder name lies in
  // buffer, so it has to be copied into the returned string before the function ends.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return std::string();
}

// Absolute, normalised, ending in "/".
std::string AbsoluteFolder(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  // Normalising works on the text alone and follows no links: "/x//a/../tunes" becomes "/x/tunes",
  // and the next line adds the "/".
  std::string text = (ec ? fs::path(path) : absolute).lexically_normal().string();
  if (text.empty() || text.back() != '/') text.push_back('/');
  return text;
}

// The songs folder without its trailing "/", as the C library takes it.
std::string NativeSongsFolder() {
  std::string folder = EncodeUtf8(SongsFolder());
  // The size test keeps "/" whole and leaves "" alone, which callers take as no songs folder.
  if (folder.size() > 1) folder.pop_back();
  return folder;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Compares whole lines, so a noted "/a/songs2" does not match "/a/songs". A note that does not
// exist yet gives no lines and so false.
bool NoteNames(const fs::path& note, const std::string& folder) {
  std::ifstream in(note);
  std::string line;
  while (std::getline(in, line))
    if (line == folder) return true;
  return false;
}

// Copies through a temporary name, so that a copy cut short never leaves a
// partial file under the song's own name (which would then be kept forever).
bool CopyWithoutOverwriting(const fs::path& from, const fs::path& to, std::string* why) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  // Lies in the same folder as the target, so the rename below stays within one file system and
  // puts the finished file in place in one step.
  fs::path partial = to;
  partial += ".copying";
  // Overwriting is right for the temporary name only: an interrupted run may have left one behind.
  // Each step runs only while ec is clear, so the first error is the one reported.
  if (!ec) fs::copy_file(from, partial, fs::copy_options::overwrite_existing, ec);
  // rename replaces an existing file without complaint, so the target is looked at once more just
  // before it.
  if (!ec && fs::exists(fs::symlink_status(to))) ec = std::make_error_code(std::errc::file_exists);
  if (!ec) fs::rename(partial, to, ec);
  if (!ec) return true;
  *why = to.string() + ": " + ec.message();
  std::error_code ignored;
  fs::remove(partial, ignored);
  return false;
}

// Whether the file begins with the song magic "VTR1" in any of the text
// forms songs are read in (UTF-8, UTF-16 with mark).
bool StartsLikeASong(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // 16 bytes are enough: the longest form needs 10, a two-byte mark and four two-byte units. If
  // the cut splits a UTF-8 sequence, DecodeText falls back to one unit per byte, which leaves the
  // ASCII magic unchanged.
  char head[16] = {};
  in.read(head, sizeof head);
  const String text = DecodeText(std::string(head, static_cast<size_t>(in.gcount())));
  return text.compare(0, 4, u"VTR1") == 0;
}

// The song files at the top of an old songs folder: regular files that
// begin like a song. Subfolders (its "autosave/" with recovery files and
// their marker) and anything else stay where they are.
std::vector<fs::path> SongFilesIn(const fs::path& folder, std::error_code& ec) {
  std::vector<fs::path> songs;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    const std::string name = it->path().filename().string();
    // symlink_status does not follow links, so a link to a song is not taken for a regular file.
    if (it->symlink_status(ignored).type() == fs::file_type::regular && name != kCopyNote &&
        !EndsWith(name, kUnfinishedSuffix) && StartsLikeASong(it->path()))
      songs.push_back(it->path());
  }
  return songs;
}

}  // namespace

String SongsFolder() {
  if (!folderOverride.empty()) {
    String folder = folderOverride;
    if (folder.back() != u'/') folder.push_back(u'/');
    return folder;
  }
  std::string custom = EnvironmentValue("KVTR_SONGS");
  if (!custom.empty()) return DecodeUtf8(AbsoluteFolder(custom));
  std::string dataHome = EnvironmentValue("XDG_DATA_HOME");
  // An empty value counts as unset, and "relative" with HOME=/h gives
  // "/h/.local/share/kvtr/songs/".
  if (dataHome.empty() || dataHome[0] != '/') {  // relative values are to be ignored
    std::string home = HomeFolder();
    if (home.empty()) return String();
    dataHome = home + "/.local/share";
  }
  return DecodeUtf8(AbsoluteFolder(dataHome + "/kvtr/songs"));
}

String MadeSongsFolder() {
  std::string ignored;
  MakeSongsFolder(&ignored);
  return SongsFolder();
}

String AutosaveFolder() {
  const String songs = SongsFolder();
  return songs.empty() ? String() : songs + u"autosave/";
}

bool StaysInsideSongsFolder(const String& name) {
  if (!name.empty() && name.front() == u'/') return false;
  int depth = 0;
  size_t start = 0;
  // "<=" lets the part after the last slash, or an empty name, have its turn; start then passes
  // size() and the loop ends. "a/../b" goes through depths 1, 0, 1 and stays inside, while
  // "a/../../b" reaches -1 and is refused at once, whatever follows.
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
  if (folder.empty()) return String();
  // The chooser may report the folder with its links resolved.
  std::error_code ignored;
  // weakly_canonical also takes a folder that does not exist yet: it resolves the part that does
  // and appends the rest.
  String resolved = DecodeUtf8(fs::weakly_canonical(EncodeUtf8(folder), ignored).string());
  if (!resolved.empty() && resolved.back() != u'/') resolved.push_back(u'/');
  for (const String& inside : {folder, resolved}) {
    // Both prefixes end in "/", so a sibling such as "songs2/a" does not match "songs/". The
    // folder itself has no name inside it and ends up as "".
    if (path.size() <= inside.size() || path.compare(0, inside.size(), inside) != 0) continue;
    String name = path.substr(inside.size());
    return StaysInsideSongsFolder(name) ? name : String();
  }
  return String();
}

bool MakeSongsFolder(std::string* why) {
  const std::string folder = NativeSongsFolder();
  if (folder.empty()) {
    *why = "no home folder to keep the songs in (set HOME or KVTR_SONGS)";
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  // What is on disk decides, not ec, which only supplies the message. A folder that was there
  // before is a success too.
  if (fs::is_directory(folder)) return true;
  *why = "cannot create the songs folder " + folder + ": " +
         (ec ? ec.message() : std::string("a file of that name is in the way"));
  return false;
}

SongCopy CopySongsOnce(const std::string& from, const std::string& to) {
  SongCopy result;
  std::error_code ec;
  const fs::path source = fs::canonical(from, ec);
  // canonical fails when the source does not exist. equivalent compares the folders themselves, so
  // another spelling of the same path is caught as well.
  if (ec || !fs::is_directory(source) || fs::equivalent(source, to, ec)) {
    result.skipped = true;
    return result;
  }
  const fs::path note = fs::path(to) / kCopyNote;
  if (NoteNames(note, source.string())) {
    result.skipped = true;
    return result;
  }

  // The comparison above may leave an error when the target does not exist yet, which is no
  // failure here.
  ec.clear();
  const std::vector<fs::path> songs = SongFilesIn(source, ec);
  if (ec) {
    result.failed = true;
    result.error = source.string() + ": " + ec.message();
    return result;
  }
  // No note is written in this case, so songs that appear in the source later are still copied,
  // and the target folder is not made for nothing.
  if (songs.empty()) {
    result.skipped = true;
    return result;
  }

  for (const fs::path& song : songs) {
    const fs::path target = fs::path(to) / fs::relative(song, source);
    // A link counts as present even when what it points to is gone, so it is not replaced.
    if (fs::exists(fs::symlink_status(target))) {
      ++result.kept;
    } else if (CopyWithoutOverwriting(song, target, &result.error)) {
      ++result.copied;
    } else {
      // The loop goes on, so one bad file does not hold back the others.
      result.failed = true;
    }
  }
  // Noting the source after a failure would stop the retry. If two of three songs were copied, the
  // next call counts those two as kept and tries the third again.
  if (!result.failed) {
    // Appends, because one target can have several sources, each with its own line.
    std::ofstream out(note, std::ios::app);
    out << source.string() << '\n';
    if (!out.flush()) {
      result.failed = true;
      result.error = note.string() + ": cannot be written";
    }
  }
  return result;
}

void CopySongsFromOldPlace() {
  const std::string from = NativePath(AppDirectory() + u"/data/songs");
  const std::string to = NativeSongsFolder();
  if (to.empty() || !fs::is_directory(from)) return;
  const SongCopy copy = CopySongsOnce(from, to);
  // Stays silent when the songs were all there already; a failure is reported even with nothing
  // copied.
  if (copy.skipped || (copy.copied == 0 && !copy.failed)) return;

  auto songs = [](int n) { return std::to_string(n) + (n == 1 ? " song" : " songs"); };
  std::ostringstream line;
  line << "kvtr: copied " << songs(copy.copied) << " from " << from << " to " << to;
  if (copy.kept > 0) line << " (" << copy.kept << " already there kept as they were)";
  if (copy.failed) line << "; not copied: " << copy.error << " (tried again at the next start)";
  std::fprintf(stderr, "%s\n", line.str().c_str());
}

void CopyExampleSongs() {
  const std::string from = NativePath(DataFolder() + u"/examples");
  const std::string songs = NativeSongsFolder();
  if (songs.empty() || !fs::is_directory(from)) return;
  // The subfolder gets its own note, apart from the one CopySongsFromOldPlace leaves in the songs
  // folder.
  const SongCopy copy = CopySongsOnce(from, songs + "/examples");
  if (copy.failed)
    std::fprintf(stderr, "kvtr: example songs not copied: %s (tried again at the next start)\n",
                 copy.error.c_str());
}

void SetSongsFolderForTesting(const String& folder) { folderOverride = folder; }
