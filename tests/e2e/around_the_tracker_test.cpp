// What happens around one tracker: several trackers on one songs folder
// (each keeps and is offered its own recovery), files that are no songs on
// every path that reads one, stop signals in any state, the display or the
// window lost, a song opened from outside the songs folder, the zoom on a
// small screen and a save that fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "tests/e2e/tracker_session.h"
#include "tests/support/temp_dir.h"

// Last: its macros (None, Status) clash with the test framework's names.
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {

using ms = std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kOk = {"Return"}, kNo = {"Tab", "Tab", "Return"},
                               kCancel = {"Escape"};

struct RecoveryCleanup {
  RecoveryCleanup() { Clean(); }
  ~RecoveryCleanup() { Clean(); }
  static void Clean() {
    std::error_code ignored;
    fs::remove_all(TrackerSession::AutosaveDir(), ignored);
  }
};

// Owner tags of the recovery files in the autosave folder ("tag~name@time.dat").
std::set<std::string> Owners() {
  std::set<std::string> owners;
  std::error_code ignored;
  for (fs::directory_iterator it(TrackerSession::AutosaveDir(), ignored), end;
       !ignored && it != end; it.increment(ignored)) {
    const std::string name = it->path().filename().string();
    if (it->path().extension() == ".dat" && name.find('~') != std::string::npos)
      owners.insert(name.substr(0, name.find('~')));
  }
  return owners;
}

bool Marked(const std::string& owner) {
  return fs::exists(TrackerSession::AutosaveDir() + "/" + owner + ".unsaved");
}

std::vector<std::string> RecoveryFiles() {
  std::vector<std::string> files;
  std::error_code ignored;
  for (fs::directory_iterator it(TrackerSession::AutosaveDir(), ignored), end;
       !ignored && it != end; it.increment(ignored))
    if (it->path().extension() == ".dat") files.push_back(it->path().string());
  return files;
}

// The owner that is new since `before`, waiting up to 10 s for its first file.
std::string NewOwner(const std::set<std::string>& before) {
  const auto end = Clock::now() + std::chrono::seconds(10);
  do {
    for (const std::string& owner : Owners())
      if (!before.count(owner)) return owner;
    TrackerSession::Sleep(ms(100));
  } while (Clock::now() < end);
  return "";
}

// Editing, one note typed on line 1 of voice 1 by its piano key (still editing).
bool TypeANote(TrackerSession& tracker, const std::string& key, const std::string& note) {
  if (!tracker.FocusTracker()) return false;
  tracker.Keys({"space"});
  if (tracker.WaitForStatus("Editing...") != "Editing...") return false;
  tracker.Keys({key});
  return tracker.WaitForText("note", note, [&] { return tracker.NoteName(1, 1); }) == note;
}

bool Ends(TrackerSession& tracker, ms within, int* status = nullptr) {
  int ignored = 0;
  return tracker.process().Wait(within, status ? status : &ignored);
}

std::string SongText(char firstNote) {
  // A blank one-pattern song with a note in voice 1, line 1.
  std::string text = "VTR1";
  text += std::string("\x01\x04\x01", 3);
  const char fills[] = {'.', '.', '.', '.', '0', '0', '0', '0',
                        '1', '1', '1', '1', '3', '3', '3', '3'};
  for (char fill : fills) text += std::string(32, fill);
  text[7] = firstNote;
  text += std::string(256 + 249, '\0');
  text += std::string(31 * 21, ' ');
  return text;
}

// Two trackers on one songs folder, each with unsaved changes and autosaved,
// the second started on a song file: it asks nothing about the first one's
// changes and opens the file asked for. Both killed: the next start offers
// each song once, the newest first, and nothing else.
TEST(E2eAround, TwoTrackersKilledEachSongIsOfferedOnceNewestFirst) {
  RecoveryCleanup cleanup;
  TempDir outside;
  const std::string song = outside.Write("other.dat", SongText('w'));
  TrackerSession first("two_trackers_a", true);
  first.SetEnvironment("KVTR_AUTOSAVE_SECONDS", "1");
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(TypeANote(first, "q", "C-3"));
  const std::string ownerA = NewOwner({});
  ASSERT_FALSE(ownerA.empty()) << "no autosave of the first tracker";

  TrackerSession second("two_trackers_b", true);
  second.SetEnvironment("KVTR_AUTOSAVE_SECONDS", "1");
  ASSERT_TRUE(second.Start({song}, "File Loaded...")) << "asked or loaded something else";
  EXPECT_EQ(second.WaitForDialog("KVTR", ms(1500)), 0u) << "asked about a running tracker";
  ASSERT_TRUE(TypeANote(second, "e", "E-3"));
  const std::string ownerB = NewOwner({ownerA});
  ASSERT_FALSE(ownerB.empty()) << "no autosave of the second tracker";
  first.process().Kill();
  second.process().Kill();

  TrackerSession third("two_trackers_offer", true);
  ASSERT_TRUE(third.Start({}, ""));
  for (const std::string& owner : {ownerB, ownerA}) {
    unsigned long offer = third.WaitForDialog("KVTR", ms(10000));
    ASSERT_NE(offer, 0u) << "no offer for " << owner;
    ASSERT_TRUE(third.AnswerDialog(offer, "", kCancel));
    const auto end = Clock::now() + ms(3000);
    while (Marked(owner) && Clock::now() < end) TrackerSession::Sleep(ms(50));
    EXPECT_FALSE(Marked(owner)) << "the offer answered was not " << owner << "'s";
  }
  EXPECT_EQ(third.WaitForDialog("KVTR", ms(1500)), 0u) << "a song offered twice";
  EXPECT_EQ(third.WaitForStatus("Standby..."), "Standby...");
  // Declined songs stay on disk.
  EXPECT_TRUE(Owners().count(ownerA) && Owners().count(ownerB));
}

// Files of one owner.
size_t FilesOf(const std::string& owner) {
  size_t count = 0;
  for (const std::string& file : RecoveryFiles())
    count += fs::path(file).filename().string().rfind(owner + "~", 0) == 0;
  return count;
}

// A tracker that autosaves more than 20 times prunes only its own files: the
// only recovery file of another, killed tracker stays and is offered.
TEST(E2eAround, AutosavePrunesOnlyItsOwnFiles) {
  RecoveryCleanup cleanup;
  TrackerSession busy("prune_busy", true);
  busy.SetEnvironment("KVTR_AUTOSAVE_SECONDS", "1");
  ASSERT_TRUE(busy.Start());
  TrackerSession killed("prune_killed", true);
  killed.SetEnvironment("KVTR_AUTOSAVE_SECONDS", "1");
  ASSERT_TRUE(killed.Start());
  ASSERT_TRUE(TypeANote(killed, "q", "C-3"));
  const std::string killedOwner = NewOwner({});
  ASSERT_FALSE(killedOwner.empty());
  killed.process().Kill();

  ASSERT_TRUE(TypeANote(busy, "w", "D-3"));
  const std::string busyOwner = NewOwner({killedOwner});
  ASSERT_FALSE(busyOwner.empty());
  // Still editing: changes until more than 20 files of its own were written.
  ASSERT_TRUE(busy.FocusTracker());
  std::set<std::string> written;
  const auto end = Clock::now() + std::chrono::seconds(120);
  for (int i = 0; written.size() < 22 && Clock::now() < end; ++i) {
    busy.Keys({i % 2 ? "q" : "e"}, ms(600));
    for (const std::string& file : RecoveryFiles())
      if (fs::path(file).filename().string().rfind(busyOwner + "~", 0) == 0) written.insert(file);
  }
  ASSERT_GE(written.size(), 22u) << "too few autosaves";
  TrackerSession::Sleep(ms(1500));
  EXPECT_EQ(FilesOf(busyOwner), 20u) << "not the newest 20 of its own";
  EXPECT_EQ(FilesOf(killedOwner), 1u) << "another tracker's file was pruned";

  TrackerSession next("prune_offer", true);
  ASSERT_TRUE(next.Start({}, ""));
  unsigned long offer = next.WaitForDialog("KVTR", ms(10000));
  ASSERT_NE(offer, 0u) << "the killed tracker's song was not offered";
  ASSERT_TRUE(next.AnswerDialog(offer, "", kCancel));
  EXPECT_FALSE(Marked(killedOwner));
  EXPECT_TRUE(Marked(busyOwner)) << "the running tracker's song was offered";
  EXPECT_EQ(next.WaitForDialog("KVTR", ms(1500)), 0u) << "the running tracker's song was offered";
}

// One tracker closed without saving (No) does not clear the marker of
// another that is killed later: that one is offered at the next start.
TEST(E2eAround, ClosingOneTrackerKeepsTheOthersRecovery) {
  RecoveryCleanup cleanup;
  TrackerSession kept("close_one_kept", true);
  kept.SetEnvironment("KVTR_AUTOSAVE_SECONDS", "1");
  ASSERT_TRUE(kept.Start());
  ASSERT_TRUE(TypeANote(kept, "q", "C-3"));
  const std::string owner = NewOwner({});
  ASSERT_FALSE(owner.empty());

  TrackerSession closed("close_one_closed", true);
  ASSERT_TRUE(closed.Start());
  ASSERT_TRUE(TypeANote(closed, "w", "D-3"));
  ASSERT_TRUE(closed.display().SendCloseRequest(closed.window().id));
  unsigned long question = closed.WaitForDialog("KVTR");
  ASSERT_NE(question, 0u);
  ASSERT_TRUE(closed.AnswerDialog(question, "", kNo));
  ASSERT_TRUE(Ends(closed, ms(3000)));
  EXPECT_TRUE(Marked(owner)) << "closing one tracker cleared another's marker";
  kept.process().Kill();

  TrackerSession next("close_one_offer", true);
  ASSERT_TRUE(next.Start({}, ""));
  unsigned long offer = next.WaitForDialog("KVTR", ms(10000));
  ASSERT_NE(offer, 0u) << "the killed tracker's song was not offered";
  ASSERT_TRUE(next.AnswerDialog(offer, "", kOk));
  ASSERT_EQ(next.WaitForStatus("Recovered...", ms(8000)), "Recovered...");
  ASSERT_TRUE(next.FocusTracker());
  next.Keys({"Down"});
  EXPECT_EQ(next.WaitForText("restored", "C-3", [&] { return next.NoteName(1, 1); }), "C-3");
}

// Typed through the real keyboard: capitals become small letters, and a
// name ending in something else than ".dat" gets it.
TEST(E2eAround, ATypedNameIsTakenInSmallLettersAndGetsDat) {
  RecoveryCleanup cleanup;
  const std::string path = TrackerSession::SongsDir() + "/tune v1.2.dat";
  std::error_code ignored;
  fs::remove(path, ignored);
  TrackerSession tracker("typed_name");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Click(100, 450);
  tracker.TypeText("Tune V1.2");
  tracker.Keys({"Return", "F11"});
  unsigned long question = tracker.WaitForDialog("File Operation");
  ASSERT_NE(question, 0u);
  ASSERT_TRUE(tracker.AnswerDialog(question, "", kOk));
  EXPECT_EQ(tracker.WaitForStatus("File Saved..."), "File Saved...");
  EXPECT_TRUE(fs::exists(path)) << "not saved as \"tune v1.2.dat\"";
  EXPECT_EQ(tracker.WaitForText("name", "tune v1.2.dat",
                                [&] { return tracker.Text(11, 441, 13, kPatternArea); }),
            "tune v1.2.dat");
  fs::remove(path, ignored);
}

// A socket file at path for as long as the object lives.
struct SocketFile {
  explicit SocketFile(const std::string& path) : fd(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~SocketFile() { close(fd); }
  int fd;
  bool bound;
};

struct BadInput {
  std::string what, path, reason;
};

std::vector<BadInput> BadInputs(const TempDir& dir) {
  std::vector<BadInput> inputs = {
      {"a folder", dir.path(), "not a regular file"},
      {"a named pipe", dir.File("pipe.dat"), "not a regular file"},
      {"a device", "/dev/zero", "not a regular file"},
      {"a 5 MB file", dir.Write("big.dat", "VTR1" + std::string(5 << 20, '.')), "file too large"},
      {"a socket", dir.File("socket.dat"), "not a regular file"},
  };
  // The superuser reads any file.
  if (geteuid() != 0) {
    const std::string secret = dir.Write("secret.dat", SongText('q'));
    chmod(secret.c_str(), 0);
    inputs.push_back({"no read permission", secret, "Permission denied"});
  }
  return inputs;
}

// Every song-reading path refuses what is no song file at once, says why in
// the error message and on the status line, and the tracker goes on working.
TEST(E2eAround, FilesThatAreNoSongsAreRefusedAtOnceOnEveryPath) {
  RecoveryCleanup cleanup;
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("pipe.dat").c_str(), 0666), 0);
  SocketFile socketFile(dir.File("socket.dat"));
  ASSERT_TRUE(socketFile.bound);
  for (const BadInput& input : BadInputs(dir)) {
    SCOPED_TRACE(input.what);
    // The command line.
    TrackerSession tracker("bad_input");
    const auto started = Clock::now();
    ASSERT_TRUE(tracker.Start({input.path}, ""));
    unsigned long error = tracker.WaitForDialog("KVTR", ms(8000));
    ASSERT_NE(error, 0u) << "no error message";
    std::printf(
        "%s: refused %lld ms after the start\n", input.what.c_str(),
        static_cast<long long>(std::chrono::duration_cast<ms>(Clock::now() - started).count()));
    ASSERT_TRUE(tracker.AnswerDialog(error, "", kOk));
    EXPECT_EQ(tracker.WaitForStatus("Loading Failed!"), "Loading Failed!");
    // The chooser of F12 (which opens a folder rather than choosing it).
    if (input.what != "a folder") {
      ASSERT_TRUE(tracker.FocusTracker());
      tracker.Keys({"F12"});
      unsigned long chooser = tracker.WaitForDialog("Select a File from DATA/SONGS/ to Load!");
      ASSERT_NE(chooser, 0u);
      ASSERT_TRUE(tracker.AnswerDialog(chooser, input.path, {"Return"}));
      const auto chosen = Clock::now();
      // A read that waited (a pipe, a device) would not answer in this time.
      error = tracker.WaitForDialog("KVTR", ms(3000));
      ASSERT_NE(error, 0u) << "no error message after F12";
      std::printf(
          "%s: refused %lld ms after it was chosen\n", input.what.c_str(),
          static_cast<long long>(std::chrono::duration_cast<ms>(Clock::now() - chosen).count()));
      ASSERT_TRUE(tracker.AnswerDialog(error, "", kOk));
      EXPECT_EQ(tracker.WaitForStatus("Loading Failed!"), "Loading Failed!");
    }
    ASSERT_TRUE(TypeANote(tracker, "q", "C-3")) << "the tracker stopped working";
    tracker.process().Stop(ms(3000));
    std::string log = TempDir::Read(tracker.artifactDir() + "/tracker.log");
    EXPECT_NE(log.find(input.reason), std::string::npos) << log;
  }
}

TEST(E2eAround, StopSignalWhileANamedPipeIsOpenedEndsAtOnce) {
  RecoveryCleanup cleanup;
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("pipe.dat").c_str(), 0666), 0);
  TrackerSession tracker("stop_fifo");
  ASSERT_TRUE(tracker.Start({dir.File("pipe.dat")}, ""));
  kill(tracker.process().pid(), SIGTERM);
  int status = -1;
  ASSERT_TRUE(Ends(tracker, ms(3000), &status)) << "still running after SIGTERM";
  EXPECT_EQ(status, 0);
}

// Started from a terminal: a crash keeps the edit and ends the process with
// the signal, without waiting for anything typed into that terminal.
TEST(E2eAround, ACrashWithATerminalAsInputEndsWithTheSignal) {
  RecoveryCleanup cleanup;
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  TrackerSession tracker("crash_terminal");
  tracker.SetInput(ptsname(terminal));
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(TypeANote(tracker, "q", "C-3"));
  kill(tracker.process().pid(), SIGSEGV);
  int status = 0;
  const bool ended = Ends(tracker, ms(6000), &status);
  close(terminal);
  ASSERT_TRUE(ended) << "the crashed tracker waits for its terminal";
  EXPECT_EQ(status, 128 + SIGSEGV);
  std::vector<std::string> files = RecoveryFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(TempDir::Read(files[0])[7], 'q');
}

// The display connection killed (as xkill does) and the window destroyed by
// another client: the edit is kept in a recovery file and the process ends.
TEST(E2eAround, ALostDisplayOrWindowKeepsTheEditAndEndsTheProcess) {
  for (const bool destroyWindow : {false, true}) {
    SCOPED_TRACE(destroyWindow ? "window destroyed" : "connection killed");
    RecoveryCleanup cleanup;
    TrackerSession tracker(destroyWindow ? "window_destroyed" : "display_lost");
    ASSERT_TRUE(tracker.Start());
    ASSERT_TRUE(TypeANote(tracker, "q", "C-3"));
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    if (destroyWindow) {
      XDestroyWindow(other, tracker.window().id);
    } else {
      XKillClient(other, tracker.window().id);
    }
    XSync(other, False);
    XCloseDisplay(other);
    int status = 0;
    ASSERT_TRUE(Ends(tracker, ms(5000), &status)) << "the process lives on";
    EXPECT_NE(status, 0);
    std::vector<std::string> files = RecoveryFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(TempDir::Read(files[0])[7], 'q');
    EXPECT_FALSE(GroupHasMembers(tracker.process().pid())) << "a process of it remains";
  }
}

// A song opened from the command line outside the songs folder is saved
// back to its own file by F11 after the usual question.
TEST(E2eAround, ASongFromOutsideIsSavedBackToItsOwnFile) {
  RecoveryCleanup cleanup;
  TempDir outside;
  const std::string song = outside.Write("mine.dat", SongText('q'));
  TrackerSession tracker("outside_song");
  ASSERT_TRUE(tracker.Start({song}, "File Loaded..."));
  EXPECT_EQ(tracker.Text(11, 441, 8, kPatternArea), "mine.dat");
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"Down", "space"});
  ASSERT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");
  tracker.Keys({"w", "space", "F11"});
  unsigned long question = tracker.WaitForDialog("File Operation");
  ASSERT_NE(question, 0u);
  ASSERT_TRUE(tracker.AnswerDialog(question, "", kOk));
  EXPECT_EQ(tracker.WaitForStatus("File Saved..."), "File Saved...");
  const std::string saved = TempDir::Read(song);
  ASSERT_GT(saved.size(), 8u);
  EXPECT_EQ(saved[7], 'q');
  EXPECT_EQ(saved[8], 'w') << "the file opened was not changed";
  EXPECT_FALSE(fs::exists(TrackerSession::SongsDir() + "/mine.dat")) << "a copy was written";
}

// A folder no one can write into: read-only for a user, and for the
// superuser (who writes into read-only folders) a read-only mount.
class ReadOnlyFolder {
 public:
  ReadOnlyFolder(const std::string& file, const std::string& content) {
    folder_ = dir_.File("ro");
    fs::create_directories(folder_);
    if (geteuid() == 0) {
      mounted_ = RunTool({"mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", folder_}).status == 0;
      if (!mounted_) return;
      dir_.Write("ro/" + file, content);
      ok_ = RunTool({"mount", "-o", "remount,ro", folder_}).status == 0;
    } else {
      dir_.Write("ro/" + file, content);
      fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::remove);
      ok_ = true;
    }
  }
  ~ReadOnlyFolder() {
    if (mounted_) RunTool({"umount", folder_});
    std::error_code ignored;
    fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add, ignored);
  }
  bool ok() const { return ok_; }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }

 private:
  TempDir dir_;
  std::string folder_;
  bool mounted_ = false, ok_ = false;
};

// A save that fails says why in an error message naming the file.
TEST(E2eAround, ASaveIntoAReadOnlyFolderShowsTheReason) {
  RecoveryCleanup cleanup;
  ReadOnlyFolder folder("locked.dat", SongText('q'));
  if (!folder.ok()) GTEST_SKIP() << "no read-only folder can be made here";
  const std::string song = folder.File("locked.dat");
  TrackerSession tracker("save_fails");
  ASSERT_TRUE(tracker.Start({song}, "File Loaded..."));
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"Down", "space"});
  ASSERT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");
  tracker.Keys({"w", "space", "F11"});
  unsigned long question = tracker.WaitForDialog("File Operation");
  ASSERT_NE(question, 0u);
  ASSERT_TRUE(tracker.AnswerDialog(question, "", kOk));
  unsigned long error = tracker.WaitForDialog("KVTR");
  ASSERT_NE(error, 0u) << "no error message";
  ASSERT_TRUE(tracker.Shot("error_message"));
  ASSERT_TRUE(tracker.AnswerDialog(error, "", kOk));
  EXPECT_EQ(tracker.WaitForStatus("Saving Failed!"), "Saving Failed!");
  EXPECT_EQ(TempDir::Read(song)[8], '.') << "the file changed";
  tracker.process().Stop(ms(3000));
  const std::string log = TempDir::Read(tracker.artifactDir() + "/tracker.log");
  EXPECT_NE(log.find("cannot save " + song + ": "), std::string::npos) << log;
}

// On a screen too small for 2x the window never grows past it, and a zoom
// remembered on a larger screen starts at the largest that fits.
TEST(E2eAround, ZoomNeverExceedsASmallScreen) {
  TempDir home;
  home.Write(".local/state/kvtr/state", "kvtr settings\nlayout=DE\nzoom=3\n");
  TrackerSession small("zoom_small", false, "1024x768");
  small.SetHome(home.path());
  ASSERT_TRUE(small.Start());
  ASSERT_TRUE(small.FocusTracker());
  for (const char* key : {"", "ctrl+plus", "ctrl+equal", "ctrl+KP_Add"}) {
    if (*key) small.Keys({key});
    TrackerSession::Sleep(ms(500));
    int x, y, width = 0, height = 0;
    ASSERT_TRUE(small.display().Geometry(small.window().id, x, y, width, height));
    EXPECT_LE(x + width, 1024) << key;
    EXPECT_LE(y + height, 768) << key;
    EXPECT_EQ(width, 640) << key;
    EXPECT_EQ(height, 475) << key;
  }
  // The remembered zoom is kept for a screen it fits.
  EXPECT_EQ(TempDir::Read(home.File(".local/state/kvtr/state")),
            "kvtr settings\nlayout=DE\nzoom=3\n");
}

}  // namespace
