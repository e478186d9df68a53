// The input storm: tens of thousands of random keys, typed characters,
// clicks, wheel turns and held keys from a seeded generator, sent to the real
// tracker while it plays and while it edits, in turn. Afterwards the tracker
// must be alive, still answer keys, and save a song that loads back whole.
// KVTR_STORM_SEED=<n> repeats a run; the seed is printed with any failure.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "song/song.h"
#include "song/song_text.h"
#include "storage/text_decoder.h"
#include "tests/e2e/song_steps.h"
#include "tests/e2e/tracker_session.h"
#include "tests/e2e/xtest_input.h"

namespace {

using ms = std::chrono::milliseconds;

constexpr int kActions = 20000;
constexpr int kPhases = 10;  // playing and editing in turn
constexpr int kMaxHeldKeys = 3;

unsigned StormSeed() {
  if (const char* given = std::getenv("KVTR_STORM_SEED")) return std::strtoul(given, nullptr, 10);
  return std::random_device()();
}

// The random input. Every action sends one or more X events; none reaches
// the two things that would wait for a person: F11 and F12 and the "save"
// and "load" buttons open dialogs, and so do S, O, N and Q with Control
// (save, load, new song and quit ask first): those letters are never held
// and never tapped while a Control key is. F4 is left out as the window
// managers' close key.
class Storm {
 public:
  Storm(XTestInput& x, const WindowInfo& window, unsigned seed)
      : x_(x), window_(window), random_(seed) {
    keys_ = x_.KeyCodes({XK_F4, XK_F11, XK_F12});
    for (unsigned long sym = XK_a; sym <= XK_z; ++sym) typing_.push_back(x_.KeyCodeOf(sym));
    for (unsigned long sym : {XK_0, XK_1, XK_2, XK_3, XK_5, XK_7, XK_9, XK_period, XK_comma,
                              XK_minus, XK_less, XK_numbersign, XK_plus, XK_space})
      if (unsigned code = x_.KeyCodeOf(sym)) typing_.push_back(code);
    shift_ = x_.KeyCodeOf(XK_Shift_L);
    for (unsigned long sym : {XK_s, XK_o, XK_n, XK_q})
      controlDialogKeys_.push_back(x_.KeyCodeOf(sym));
    for (unsigned long sym : {XK_Control_L, XK_Control_R}) controls_.push_back(x_.KeyCodeOf(sym));
  }

  void Act() {
    int pick = Uniform(0, 99);
    if (pick < 35) {
      TapUnlessDialog(keys_[Uniform(0, static_cast<int>(keys_.size()) - 1)]);
    } else if (pick < 55) {  // typed characters, some of them shifted
      bool shifted = Uniform(0, 4) == 0;
      if (shifted) x_.Key(shift_, true);
      TapUnlessDialog(typing_[Uniform(0, static_cast<int>(typing_.size()) - 1)]);
      if (shifted) x_.Key(shift_, false);
    } else if (pick < 63) {
      if (held_.size() < kMaxHeldKeys) {
        unsigned key = keys_[Uniform(0, static_cast<int>(keys_.size()) - 1)];
        if (std::find(held_.begin(), held_.end(), key) == held_.end() &&
            !Among(key, controlDialogKeys_)) {
          x_.Key(key, true);
          held_.push_back(key);
        }
      }
    } else if (pick < 71) {
      if (!held_.empty()) {
        x_.Key(held_.front(), false);
        held_.erase(held_.begin());
      }
    } else if (pick < 85) {
      MoveSomewhere();
      unsigned button = Uniform(0, 5) == 0 ? static_cast<unsigned>(Uniform(2, 3)) : 1;
      x_.Button(button, true);
      x_.Button(button, false);
    } else if (pick < 92) {
      unsigned wheel = Uniform(0, 1) == 0 ? 4 : 5;
      x_.Button(wheel, true);
      x_.Button(wheel, false);
    } else {
      MoveSomewhere();
    }
  }

  void ReleaseAll() {
    for (unsigned key : held_) x_.Key(key, false);
    held_.clear();
    x_.UnlockModifiers();
    x_.Flush();
  }

 private:
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  void Tap(unsigned key) {
    x_.Key(key, true);
    x_.Key(key, false);
  }
  static bool Among(unsigned key, const std::vector<unsigned>& keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  }
  void TapUnlessDialog(unsigned key) {
    if (Among(key, controlDialogKeys_))
      for (unsigned held : held_)
        if (Among(held, controls_)) return;
    Tap(key);
  }
  // Anywhere in the window but on the "load" and "save" buttons.
  void MoveSomewhere() {
    int px, py;
    do {
      px = Uniform(0, window_.width - 1);
      py = Uniform(0, window_.height - 1);
    } while (px >= 380 && px < 500 && py >= 436 && py < 464);
    x_.MoveTo(window_.x + px, window_.y + py);
  }

  XTestInput& x_;
  const WindowInfo& window_;
  std::mt19937 random_;
  std::vector<unsigned> keys_, typing_, held_, controlDialogKeys_, controls_;
  unsigned shift_ = 0;
};

// The status line while the song plays: playing, looping (its first 15
// characters) or recording.
bool PlayingStatus(const std::string& status) {
  return status == "Playing..." || status == "Recording..." || status == "Looping pattern";
}

// Brings the tracker towards Playing or Editing from whatever the status
// line shows (a text field may have held it in Standby meanwhile). Stopping
// returns to the mode before playing.
void Steer(TrackerSession& tracker, bool play) {
  tracker.Keys({"Return"}, ms(60));  // ends a text field
  std::string status = tracker.Shot("phase") ? tracker.Status() : "";
  if (play && !PlayingStatus(status)) tracker.Keys({"F2"}, ms(60));
  if (!play && PlayingStatus(status)) {
    tracker.Keys({"F2"}, ms(60));
    status = tracker.Shot("phase") ? tracker.Status() : "";
  }
  if (!play && status == "Standby...") tracker.Keys({"space"}, ms(60));
}

bool WaitForZoomOne(TrackerSession& tracker) {
  const auto end = std::chrono::steady_clock::now() + ms(30000);
  do {
    if (tracker.Shot("back_to_1x") && tracker.zoom() == 1) return true;
    TrackerSession::Sleep(ms(200));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

// The status once two screenshots 300 ms apart read the same.
std::string SettledStatus(TrackerSession& tracker) {
  std::string last;
  for (int i = 0; i < 20; ++i) {
    TrackerSession::Sleep(ms(300));
    const std::string now = tracker.Shot("settled") ? tracker.Status() : "";
    if (!now.empty() && now == last) return now;
    last = now;
  }
  return last;
}

// Screenshots until the status line shows Editing or Standby, other than
// `unlike`; the last status read.
std::string WaitForMode(TrackerSession& tracker, const std::string& unlike) {
  const auto end = std::chrono::steady_clock::now() + ms(5000);
  std::string status;
  do {
    if (tracker.Shot("mode")) status = tracker.Status();
    if ((status == "Editing..." || status == "Standby...") && status != unlike) break;
    TrackerSession::Sleep(ms(100));
  } while (std::chrono::steady_clock::now() < end);
  return status;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(E2eStorm, TwentyThousandRandomEventsLeaveTheTrackerWorking) {
  const unsigned seed = StormSeed();
  SCOPED_TRACE("storm seed " + std::to_string(seed) + " (KVTR_STORM_SEED repeats it)");
  TrackerSession tracker("storm");
  SongFile song(tracker, "e2e_storm");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(tracker.FocusTracker());
  XTestInput x;
  ASSERT_TRUE(x.ok()) << x.error();
  Storm storm(x, tracker.window(), seed);

  auto began = std::chrono::steady_clock::now();
  for (int phase = 0; phase < kPhases; ++phase) {
    storm.ReleaseAll();
    Steer(tracker, phase % 2 == 0);
    for (int i = 0; i < kActions / kPhases; ++i) {
      storm.Act();
      // A few events per update of the tracker, so that time passes while
      // it plays or edits.
      if (i % 6 == 5) {
        x.Flush();
        TrackerSession::Sleep(ms(10));
      }
    }
    x.Flush();
    ASSERT_TRUE(tracker.process().running()) << "the tracker ended in phase " << phase;
  }
  storm.ReleaseAll();
  std::printf(
      "%d random actions in %lld ms\n", kActions,
      static_cast<long long>(
          std::chrono::duration_cast<ms>(std::chrono::steady_clock::now() - began).count()));

  // Still answering: Enter ends any text field, F2 stops a song still
  // playing, then Space switches between Editing and Standby.
  TrackerSession::Sleep(ms(800));
  ASSERT_TRUE(tracker.process().running()) << "the tracker ended after the storm";
  ASSERT_TRUE(tracker.FocusTracker());
  // Control held with plus or equal zooms the window, up to 4x: larger than
  // this screen, where the status line cannot be read. Back to 1x first. On
  // a busy machine a tracker at 4x may still be working through the storm's
  // events: the screen at 1x shows it has taken every one before.
  tracker.Keys({"ctrl+minus", "ctrl+minus", "ctrl+minus"});
  ASSERT_TRUE(WaitForZoomOne(tracker)) << "the window stays zoomed";
  tracker.Keys({"Return"});
  std::string status = SettledStatus(tracker);
  if (PlayingStatus(status)) {
    // Keys typed while the song plays are dropped, so a text field may
    // still be open: Return ends it once the song has stopped.
    tracker.Keys({"F2"});
    SettledStatus(tracker);
    tracker.Keys({"Return"});
    status = SettledStatus(tracker);
  }
  const std::string before = status;
  tracker.Keys({"space"});
  const std::string first = WaitForMode(tracker, before);
  ASSERT_TRUE(first == "Editing..." || first == "Standby...") << first;
  const std::string other = first == "Editing..." ? "Standby..." : "Editing...";
  tracker.Keys({"space"});
  EXPECT_EQ(tracker.WaitForStatus(other), other);

  // The song the storm left behind saves, and the file loads back whole.
  EnterFileName(tracker, song.name, 34);
  ASSERT_TRUE(SaveAnswering(tracker, "Return"));
  EXPECT_EQ(tracker.WaitForStatus("File Saved..."), "File Saved...");
  std::string bytes = ReadFile(song.path);
  ASSERT_FALSE(bytes.empty()) << song.path;
  String text = DecodeText(bytes);
  ASSERT_TRUE(LoadSongFromText(text));
  const int patterns = text.size() > 6 ? text[6] : 0;
  EXPECT_EQ(text.size(), static_cast<size_t>(512 + 512 * patterns + 31 * kDescriptionUnits));
  for (int column = 0; column < kColumns; ++column)
    EXPECT_EQ(ColumnString(column).size(), static_cast<size_t>(kColumnLength))
        << "column " << column;
}

}  // namespace
