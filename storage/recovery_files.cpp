/*
 * Keeps the autosave folder's recovery files, markers and locks apart by an owner tag at the start
 * of each name. ClaimRecoveryOwner makes this process's tag, RecoveryFileName builds a name from
 * it, and WriteRecoveryBytes then takes the lock, writes the file, sets the marker and prunes old
 * copies, in that order. At a later start RecoveryOffers groups the other owners' files by tag and
 * holds a lock on each tagged owner it offers until ReleaseRecoveryOffers. The tag and the open
 * lock descriptors are unguarded file-scope state shared by these functions.
 */
#include "storage/recovery_files.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>

#include "storage/songs_folder.h"

const char16_t kUnsavedMarker[] = u"unsaved-changes";

namespace {

namespace fs = std::filesystem;

constexpr char16_t kNoName[] = u"(new song)";
constexpr char16_t kExtension[] = u".dat";
constexpr char16_t kLockExtension[] = u".lock";
constexpr char16_t kMarkerExtension[] = u".unsaved";
// Ends the owner tag in a file name. Encoded escapes this character in song names, so the first
// one in a name built here is the separator.
constexpr char16_t kOwnerEnd = u'~';

// Empty until ClaimRecoveryOwner runs. An empty tag also stands for files without an owner, so
// setting and clearing this tracker's marker check for it first.
String owner;                 // this tracker's tag
int ownerLock = -1;           // the open lock file, flocked while the tracker runs
std::vector<int> offerLocks;  // other owners' locks held while their songs are offered

// The characters left out, among them '~', '@', '%' and '/', either have a meaning in recovery
// file names or would split the path, so Encoded has to escape them.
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
    // Escapes work on UTF-8 bytes, so one character can give several: U+00FC is C3 BC and becomes
    // "%C3%BC".
    for (unsigned char byte : EncodeUtf8(String(1, c))) {
      out.push_back(u'%');
      out.push_back(static_cast<char16_t>(kHex[byte >> 4]));
      out.push_back(static_cast<char16_t>(kHex[byte & 15]));
    }
  }
  return out;
}

// Upper case only, matching what Encoded writes; a lower-case digit gives -1 and Decoded then
// keeps the '%' as plain text.
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Returns UTF-8 bytes, not characters, because one character may be spread over several escapes;
// the caller decodes the joined result. An incomplete or invalid escape is copied through as it
// stands.
std::string Decoded(const String& encoded) {
  std::string bytes;
  for (size_t i = 0; i < encoded.size(); ++i) {
    // Both digits must lie inside the string: for "%41" at i = 0 the test is 2 < 3, and the result
    // is 4 * 16 + 1 = 65, "A". A '%' with fewer than two characters after it is taken literally.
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
  // The last '@' counts, since the stamp follows the song name.
  const size_t at = fileName.rfind(u'@');
  if (at == String::npos) return {};
  String rest = fileName.substr(at + 1);
  const size_t dot = rest.rfind(u'.');
  if (dot != String::npos) rest.resize(dot);
  long suffix = 0;
  // At least one character must follow the dash. "20240101-120000-000-10" has 22 characters with a
  // dash at index 19, so the suffix is 10. The cap in the loop keeps a long run of digits from
  // overflowing.
  if (rest.size() > kStampLength + 1 && rest[kStampLength] == u'-') {
    for (size_t i = kStampLength + 1; i < rest.size() && rest[i] >= u'0' && rest[i] <= u'9'; ++i)
      suffix = std::min(suffix * 10 + (rest[i] - u'0'), 1000000L);
  }
  return {rest.substr(0, std::min(rest.size(), kStampLength)), suffix};
}

bool EndsWith(const String& text, const String& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The ending must be exactly the extension, which leaves out the ".dat.saving" files of a write in
// progress as well as locks and markers.
bool IsRecoveryFile(const String& fileName) {
  const String extension = kExtension;
  return fileName.size() > extension.size() + 1 && fileName.rfind(u'@') != String::npos &&
         EndsWith(fileName, extension);
}

std::string Native(const String& path) { return EncodeUtf8(path); }

// The tag "abc" gives "abc.unsaved"; the empty tag gives the older builds' fixed marker name.
String MarkerOf(const String& tag) {
  return AutosaveFolder() + (tag.empty() ? String(kUnsavedMarker) : tag + kMarkerExtension);
}

String LockOf(const String& tag) { return AutosaveFolder() + tag + kLockExtension; }

bool Exists(const String& path) {
  struct stat info;
  return stat(Native(path).c_str(), &info) == 0;
}

// The owner's lock, taken without waiting: the open descriptor, or -1 when
// another process holds it (or it cannot be opened).
int TryLock(const String& tag) {
  // O_CREAT makes the lock file when it is missing, so callers that must not leave new files
  // behind check for it or for the marker first. O_CLOEXEC keeps a started program from inheriting
  // the descriptor and with it the lock.
  const int file = open(Native(LockOf(tag)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (file < 0) return -1;
  if (flock(file, LOCK_EX | LOCK_NB) == 0) return file;
  close(file);
  return -1;
}

// Whether the owner is a running tracker. Older builds' files have no owner
// that could run.
bool Running(const String& tag) {
  // Answers true for this tracker's own tag and false for the empty one, without touching a lock.
  // Trying our own would fail anyway once it is held, since flock also conflicts between two opens
  // in one process.
  if (tag.empty() || tag == owner) return !tag.empty();
  if (!Exists(LockOf(tag))) return false;
  const int lock = TryLock(tag);
  // A lock file that cannot be opened also counts as running, so doubt leads to keeping files.
  if (lock < 0) return true;
  close(lock);
  return false;
}

std::vector<String> NamesInAutosaveFolder() {
  std::vector<String> names;
  std::error_code error;
  // The error_code overloads report instead of throwing: a missing folder gives an empty list, and
  // an error part way ends the list there.
  for (fs::directory_iterator it(Native(AutosaveFolder()), error), end; !error && it != end;
       it.increment(error))
    names.push_back(DecodeUtf8(it->path().filename().string()));
  return names;
}

void SortNewestFirst(std::vector<String>& names) {
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) {
    const auto whenA = WrittenAt(a), whenB = WrittenAt(b);
    // Equal times fall back to the whole name, which gives files of different owners a fixed
    // order.
    return whenA != whenB ? whenA > whenB : a > b;
  });
}

bool WriteMarker(const String& path) {
  if (Exists(path)) return true;
  FILE* file = std::fopen(Native(path).c_str(), "w");
  if (!file) return false;
  std::fputs("This tracker ended with unsaved changes; see its newest recovery file here.\n", file);
  // Buffered text may reach the file only at fclose, so its result decides whether the marker was
  // written.
  return std::fclose(file) == 0;
}

// This tracker's lock, taken with its first recovery file (the autosave
// folder exists then); a tracker that never wrote one needs none.
void LockOwnFiles() {
  // Later calls return at once while the lock is held. A failure is only reported and the recovery
  // file is still written; the next write tries again.
  if (ownerLock >= 0 || owner.empty()) return;
  ownerLock = TryLock(owner);
  if (ownerLock < 0)
    std::fprintf(stderr, "Autosave: cannot lock %s (%s)\n", Native(LockOf(owner)).c_str(),
                 strerror(errno));
}

}  // namespace

bool PrepareAutosaveFolder() {
  std::string why;
  if (!MakeSongsFolder(&why)) {
    std::fprintf(stderr, "Autosave failed: %s\n", why.c_str());
    return false;
  }
  const std::string folder = Native(AutosaveFolder());
  // EEXIST alone does not prove a folder, as a plain file may have the name; the stat settles that
  // and ENOTDIR then gives the message its reason.
  if (mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) {
    struct stat info;
    if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
  }
  std::fprintf(stderr, "Autosave failed: cannot create the folder %s (%s)\n", folder.c_str(),
               strerror(errno));
  return false;
}

void ClaimRecoveryOwner() {
  // Closing the old lock lets the earlier tag's files be offered like those of any ended tracker,
  // and the -1 makes LockOwnFiles lock the new tag.
  if (ownerLock >= 0) close(ownerLock);
  ownerLock = -1;
  owner = Stamp() + u"-p" + FromLatin1(std::to_string(getpid()));
}

String RecoveryOwner() { return owner; }

// The name is only free at the time of the call; nothing is created or reserved.
String RecoveryFileName(const String& songName) {
  const String base =
      owner + kOwnerEnd + (songName.empty() ? String(kNoName) : Encoded(songName)) + u"@" + Stamp();
  String name = base + kExtension;
  // Two in the same millisecond: a suffix that sorts after the first.
  for (int n = 1; Exists(AutosaveFolder() + name); ++n)
    name = base + u"-" + FromLatin1(std::to_string(n)) + kExtension;
  return name;
}

String OwnerOfRecoveryFile(const String& fileName) {
  const size_t end = fileName.find(kOwnerEnd);
  return end == String::npos ? String() : fileName.substr(0, end);
}

String SongNameOfRecoveryFile(const String& fileName) {
  const size_t end = fileName.find(kOwnerEnd);
  const size_t start = end == String::npos ? 0 : end + 1;
  const size_t at = fileName.rfind(u'@');
  const String encoded =
      fileName.substr(start, at == String::npos || at < start ? String::npos : at - start);
  // Compared before decoding: a song really called "(new song)" is stored as "%28new%20song%29"
  // and so keeps its name.
  if (encoded == kNoName) return String();
  return DecodeUtf8(Decoded(encoded));
}

String TimeOfRecoveryFile(const String& fileName) {
  const String stamp = WrittenAt(fileName).first;  // YYYYMMDD-HHMMSS-mmm
  // Thirteen characters reach to the end of the minutes, which is all the result uses.
  if (stamp.size() < 13) return String();
  return stamp.substr(0, 4) + u"-" + stamp.substr(4, 2) + u"-" + stamp.substr(6, 2) + u" " +
         stamp.substr(9, 2) + u":" + stamp.substr(11, 2);
}

std::vector<String> RecoveryFilesNewestFirst() {
  std::vector<String> names;
  for (String& name : NamesInAutosaveFolder())
    if (IsRecoveryFile(name)) names.push_back(name);
  SortNewestFirst(names);
  for (String& name : names) name = AutosaveFolder() + name;
  return names;
}

std::vector<String> RecoveryFilesOf(const String& tag) {
  std::vector<String> names;
  for (String& name : NamesInAutosaveFolder())
    if (IsRecoveryFile(name) && OwnerOfRecoveryFile(name) == tag) names.push_back(name);
  SortNewestFirst(names);
  for (String& name : names) name = AutosaveFolder() + name;
  return names;
}

void PruneRecoveryFiles(int keep) {
  std::vector<String> files = RecoveryFilesOf(owner);
  // A negative keep counts as 0 and removes every file of this owner; cast directly, it would
  // become a huge index and remove none.
  for (size_t i = static_cast<size_t>(std::max(keep, 0)); i < files.size(); ++i)
    std::remove(Native(files[i]).c_str());
}

bool WriteRecoveryBytes(const String& fileName, const std::string& bytes, std::string* why) {
  if (!PrepareAutosaveFolder()) {
    if (why) *why = "cannot create the folder " + Native(AutosaveFolder());
    return false;
  }
  // Locked before the file appears, so another tracker that finds the file can already see that
  // its owner runs.
  LockOwnFiles();
  const std::string target = Native(AutosaveFolder() + fileName);
  const std::string temporary = target + ".saving";
  int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool written = file >= 0;
  // write may take only part of the bytes, so the loop goes on from done. An interrupted call is
  // repeated, and a result of 0 ends the loop as a failure. Empty bytes skip the loop and give an
  // empty file.
  for (size_t done = 0; written && done < bytes.size();) {
    ssize_t n = write(file, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<size_t>(n);
  }
  // Saved at once because close and unlink may change errno. A close error replaces it only if the
  // writing itself had succeeded.
  int error = errno;
  if (file >= 0 && close(file) != 0 && written) {
    written = false;
    error = errno;
  }
  // The rename puts the finished file under its final name in one step, so listings do not meet a
  // half-written one there.
  if (written && rename(temporary.c_str(), target.c_str()) != 0) {
    written = false;
    error = errno;
  }
  if (!written) {
    unlink(temporary.c_str());
    std::fprintf(stderr, "Autosave failed: cannot write %s (%s)\n", target.c_str(),
                 strerror(error));
    if (why) *why = strerror(error);
    return false;
  }
  // The marker and the pruning come after the rename, so a failed write neither sets a marker nor
  // costs an older copy. A marker that fails is reported, but the call still returns true.
  if (!SetUnsavedMarker())
    std::fprintf(stderr, "Autosave: cannot mark %s for recovery at the next start\n",
                 Native(AutosaveFolder()).c_str());
  PruneRecoveryFiles(kRecoveryFilesKept);
  return true;
}

bool UnsavedMarkerExists() { return !owner.empty() && Exists(MarkerOf(owner)); }

bool SetUnsavedMarker() { return !owner.empty() && WriteMarker(MarkerOf(owner)); }

void ClearUnsavedMarker() {
  if (!owner.empty()) std::remove(Native(MarkerOf(owner)).c_str());
}

std::vector<RecoveryOffer> RecoveryOffers() {
  // Locks still held from an earlier call would make TryLock fail below and drop those owners from
  // the new list.
  ReleaseRecoveryOffers();
  std::map<String, std::vector<String>> filesOf;
  for (const String& path : RecoveryFilesNewestFirst()) {
    const String tag = OwnerOfRecoveryFile(path.substr(AutosaveFolder().size()));
    // While no tag has been claimed, the empty owner equals ours and its files are skipped, so
    // ClaimRecoveryOwner has to come first. Appending in listing order keeps each owner's files
    // newest first.
    if (tag != owner) filesOf[tag].push_back(path);
  }
  std::vector<RecoveryOffer> offers;
  for (auto& [tag, files] : filesOf) {
    // Tested before TryLock, which would otherwise create lock files for owners with nothing to
    // offer.
    if (!Exists(MarkerOf(tag))) continue;
    if (!tag.empty()) {
      const int lock = TryLock(tag);
      if (lock < 0) continue;  // running: its song is its own
      offerLocks.push_back(lock);
    }
    offers.push_back({tag, files});
  }
  std::sort(offers.begin(), offers.end(), [](const RecoveryOffer& a, const RecoveryOffer& b) {
    // files[0] exists, since an owner enters the map with its first file, and it is that owner's
    // newest.
    const String nameA = a.files[0].substr(AutosaveFolder().size());
    const String nameB = b.files[0].substr(AutosaveFolder().size());
    return WrittenAt(nameA) > WrittenAt(nameB);
  });
  return offers;
}

void ReleaseRecoveryOffers() {
  for (int lock : offerLocks) close(lock);
  offerLocks.clear();
}

void ForgetRecoveryOffer(const String& tag) {
  if (tag != owner) std::remove(Native(MarkerOf(tag)).c_str());
}

void RemoveOldRecoveryFiles() {
  const time_t oldest = time(nullptr) - kDeclinedRecoveryDays * 24L * 60 * 60;
  // Looking up an unknown tag adds it as false, so a lock file without any recovery files counts
  // as having nothing kept.
  std::map<String, bool> keeps;  // owner -> a file of it stays
  for (const String& path : RecoveryFilesNewestFirst()) {
    const String tag = OwnerOfRecoveryFile(path.substr(AutosaveFolder().size()));
    bool& kept = keeps[tag];
    struct stat info;
    // Age is the file's modification time, not the stamp in its name. A file that cannot be
    // examined is kept, and one kept file is enough to keep the owner's lock file.
    if (tag == owner || Exists(MarkerOf(tag)) || Running(tag) ||
        stat(Native(path).c_str(), &info) != 0 || info.st_mtime >= oldest) {
      kept = true;
      continue;
    }
    std::remove(Native(path).c_str());
  }
  // Lock files of ended trackers that left nothing to recover.
  for (const String& name : NamesInAutosaveFolder()) {
    if (!EndsWith(name, kLockExtension)) continue;
    const String tag = name.substr(0, name.size() - String(kLockExtension).size());
    if (tag == owner || keeps[tag] || Exists(MarkerOf(tag))) continue;
    const int lock = TryLock(tag);
    if (lock < 0) continue;
    // Removed while the lock is held, so the lock file of a tracker that still holds it is left
    // alone.
    std::remove(Native(LockOf(tag)).c_str());
    close(lock);
  }
}
