// One hour of the tracker playing: 183 600 updates through the real main
// loop, timed by a fake clock, of a song that uses every instrument feature.
// Every row must come on the update the speed predicts, no update may be
// dropped, and the memory the program holds after the hour must be what it
// held after the first minute.
//
// Memory is counted two ways. The program's own C++ allocations are counted
// exactly by this executable's operator new and delete: they must not differ
// by a byte. The whole process's heap (glibc's figure, or the sanitizer's)
// also holds the libraries' caches, which grow by a few hundred bytes now
// and then depending on how their threads were timed (OpenAL Soft's source
// property blocks, the GL driver's buffers), so it is allowed a little slack.
// An executable of its own: the operators are replaced for the whole
// program, and glibc's per-thread caches, which count freed blocks as in
// use, can only be turned off at process start.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "player/live_playback.h"
#include "shell/game.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "ui/editor_state.h"
#include "ui/testing/tracker_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define KVTR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVTR_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef KVTR_ADDRESS_SANITIZER
// From the sanitizer runtime (GCC ships no header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

// Bytes of the C++ allocations alive now. Each block carries its size in a
// header of the largest fundamental alignment. Every form of new and delete
// but the over-aligned ones is replaced, so that a block never meets the
// other kind of delete, whichever form a library calls (under the sanitizer
// the forms not replaced here would be the sanitizer's own).
std::atomic<long long> liveNewBytes{0};
constexpr size_t kSizeHeader = alignof(std::max_align_t);

void* CountedNew(size_t size) noexcept {
  void* block = std::malloc(size + kSizeHeader);
  if (!block) return nullptr;
  *static_cast<size_t*>(block) = size;
  liveNewBytes += static_cast<long long>(size);
  return static_cast<char*>(block) + kSizeHeader;
}

void CountedDelete(void* pointer) noexcept {
  if (!pointer) return;
  void* block = static_cast<char*>(pointer) - kSizeHeader;
  liveNewBytes -= static_cast<long long>(*static_cast<size_t*>(block));
  std::free(block);
}

void* operator new(size_t size) {
  if (void* p = CountedNew(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedNew(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedNew(size); }
void operator delete(void* p) noexcept { CountedDelete(p); }
void operator delete[](void* p) noexcept { CountedDelete(p); }
void operator delete(void* p, size_t) noexcept { CountedDelete(p); }
void operator delete[](void* p, size_t) noexcept { CountedDelete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedDelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedDelete(p); }

namespace tracker_test {
namespace {

constexpr int kUpdatesPerMinute = 60 * kUpdateRate;
constexpr int kUpdatesPerHour = 60 * kUpdatesPerMinute;  // 183 600
constexpr int kPassesPerDrawnFrame = 16;
constexpr int kSpeed = 3;  // ticks per row
constexpr int kPositions = 5;
const int kOrder[kPositions] = {0, 1, 2, 1, 3};
constexpr int kEndPattern = 3, kEndRow = 20;  // "-" in voice 2 ends pattern 3 early

constexpr long long kLibraryCacheSlack = 16 * 1024;

struct HeapInUse {
  long long program = 0;  // the program's C++ allocations
  long long process = 0;  // everything on the heap
};

HeapInUse HeapNow() {
  HeapInUse now;
  now.program = liveNewBytes;
#ifdef KVTR_ADDRESS_SANITIZER
  now.process = static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  struct mallinfo2 info = mallinfo2();
  now.process = static_cast<long long>(info.uordblks + info.hblkhd);
#endif
  return now;
}

// Fake time for the loop: sleeping moves it on, and so does every frame,
// which costs 3.5 update periods, so passes run three or four updates as on
// a slow machine, never more than the loop catches up.
class FakeClock : public LoopClock {
 public:
  double Now() override { return now; }
  void SleepMillis(int millis) override { now += millis / 1000.0; }
  double now = 100;
};

// Stands between the game and the tracker's delegate: counts updates,
// checks each against the predicted row and charges frames to the clock.
// After the first minute the tracker draws the frame of one pass in sixteen
// (about one a second of song time): an hour of frames would take minutes.
class WatchingDelegate : public KoGameDelegate {
 public:
  WatchingDelegate(KoGameDelegate& inner, FakeClock& clock,
                   std::vector<std::pair<int, int>> rowCycle)
      : inner_(inner), clock_(clock), cycle_(std::move(rowCycle)) {}

  void GameStart() override { inner_.GameStart(); }
  void GameSuspend() override { inner_.GameSuspend(); }
  void GameResume() override { inner_.GameResume(); }
  void GameRender() override {
    // The first minute draws every frame, so every screen of the song has
    // been drawn (and the graphics driver's buffers have grown to their
    // size) before the memory is first measured.
    if (updates < kUpdatesPerMinute || passes % kPassesPerDrawnFrame == 0) {
      inner_.GameRender();
      glFinish();  // in place of the buffer swap, which would flush the frame
      ++frames;
    }
    ++passes;
    clock_.now += 3.5 / kUpdateRate;
  }
  void KeyInput(int kind, int data) override { inner_.KeyInput(kind, data); }
  void MouseInput(int kind, int data, float x, float y, float z) override {
    inner_.MouseInput(kind, data, x, y, z);
  }
  void TouchInput(int kind, int index, float x, float y) override {
    inner_.TouchInput(kind, index, x, y);
  }
  void MotionInput(int kind, int data, float x, float y, float z) override {
    inner_.MotionInput(kind, data, x, y, z);
  }
  void MidiInput(int kind, int data, int value) override { inner_.MidiInput(kind, data, value); }
  void GraphicsLost() override { inner_.GraphicsLost(); }

  void GameUpdate() override {
    inner_.GameUpdate();
    ++updates;
    // After update n the player has played (n - 1) / speed rows and waits
    // on the next one of the cycle.
    const int rows = (updates - 1) / kSpeed;
    const auto& next = cycle_[rows % cycle_.size()];
    const int tickCounter = LivePlayer().tickCounter;
    if (wrongRows < 5 &&
        (songPosition != next.first || currentRow != next.second ||
         tickCounter != (updates - 1) % kSpeed + 1 || transportState != kPlaying)) {
      ++wrongRows;
      ADD_FAILURE() << "update " << updates << ": position " << songPosition << " row "
                    << currentRow << " tick " << tickCounter << ", expected position " << next.first
                    << " row " << next.second;
    }
    if (updates == kUpdatesPerMinute) afterOneMinute = HeapNow();
    if (updates == kUpdatesPerHour) afterOneHour = HeapNow();
  }

  int updates = 0;
  long passes = 0, frames = 0;
  int wrongRows = 0;
  HeapInUse afterOneMinute, afterOneHour;

 private:
  KoGameDelegate& inner_;
  FakeClock& clock_;
  std::vector<std::pair<int, int>> cycle_;
};

// Instruments 1..15: every waveform, PWM, pitch drop with the envelope (E2P),
// sweep, arpeggio amount and speed, both arpeggio steps, short and long
// envelopes. Fields: WAV, PWM, E2P, SWP * 16 + AMT, ENV, SPD, ARP 1, ARP 2.
void SetUpInstruments() {
  for (int i = 1; i <= 15; ++i) {
    int* f = &instrumentTable[i * 8];
    f[0] = (i - 1) % 7 + 1;
    f[1] = (i * 5) % 16;
    f[2] = i % 4;
    f[3] = (i % 16) * 16 + (15 - i % 16);
    f[4] = i % 3 == 0 ? 255 : i * 3;
    f[5] = i % 5;
    f[6] = i % 13;
    f[7] = (i * 7) % 13;
  }
}

// Four patterns of random cells from every kind the editor writes: notes of
// both piano rows, note off, both slides, empty cells, characters outside the
// note table, volumes 0..f, instrument digits 0..9, A..F and a..f, octaves
// 0..3; and one "-" that ends pattern 3 after row 20.
void SetUpPatterns() {
  const std::u16string notes = u"ysxdcvgbhnjmq2w3er5t6z7ui9o0p<+#..a";
  const std::u16string hex = u"0123456789abcdef";
  const std::u16string instruments = u"0123456789ABCDEFabcdef";
  std::mt19937 random(51);
  auto pick = [&random](const std::u16string& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
  };
  for (int pattern = 0; pattern <= kEndPattern; ++pattern)
    for (int row = 0; row < kPatternRows; ++row)
      for (int v = 1; v <= kVoices; ++v) {
        int k = pattern * kPatternRows + row;
        SetCell(noteTrack[v], k, pick(notes));
        SetCell(volumeTrack[v], k, pick(hex));
        SetCell(instrumentTrack[v], k, pick(instruments));
        SetCell(octaveTrack[v], k, pick(u"0123"));
      }
  SetCell(noteTrack[2], kEndPattern * kPatternRows + kEndRow, u'-');
  for (int p = 0; p < kPositions; ++p) orderList[p] = kOrder[p];
  songLengthRows = kPositions * kPatternRows;
  ticksPerRow = kSpeed;
}

// The rows of one pass through the song, in playing order.
std::vector<std::pair<int, int>> RowCycle() {
  std::vector<std::pair<int, int>> cycle;
  for (int p = 0; p < kPositions; ++p) {
    int last = kOrder[p] == kEndPattern ? kEndRow : kPatternRows - 1;
    for (int row = 0; row <= last; ++row) cycle.emplace_back(p, row);
  }
  return cycle;
}

TEST_F(TrackerTest, AnHourOfPlayingKeepsTimeAndMemory) {
  SetUpInstruments();
  SetUpPatterns();
  app.PressKey(KeyF1);
  app.Update();
  ASSERT_EQ(transportState, kPlaying);

  auto* game = static_cast<KoGlfwGame*>(currentGame);
  FakeClock clock;
  WatchingDelegate watcher(*game->GetDelegate(), clock, RowCycle());
  KoGameDelegate* tracker = game->GetDelegate();
  game->SetDelegate(&watcher);
  game->SetLoopClock(&clock);
  // Frames are drawn but not shown: without the window the pass leaves out
  // the buffer swap (and the event poll), which would copy every frame to the
  // X server.
  GLFWwindow* window = game->window;
  game->window = nullptr;
  const double start = clock.now;
  game->nextUpdate = start;  // the first update is due now
  int droppedBacklogs = 0;
  while (watcher.updates < kUpdatesPerHour && watcher.wrongRows == 0) {
    // Now and then a voice is switched off or on, as a listener would.
    if (watcher.updates % (10 * kUpdatesPerMinute) < 4) app.PressKey(KeyF5 + watcher.updates % 4);
    game->RunLoopPass();
    if (game->nextUpdate == 0) ++droppedBacklogs;
  }
  game->window = window;
  game->SetLoopClock(nullptr);
  game->SetDelegate(tracker);

  EXPECT_EQ(watcher.wrongRows, 0);
  EXPECT_EQ(droppedBacklogs, 0);
  // The schedule is where the update count puts it: nothing was made up or lost.
  EXPECT_NEAR(game->nextUpdate - start, static_cast<double>(watcher.updates) / kUpdateRate, 1e-6);
  const HeapInUse& minute = watcher.afterOneMinute;
  const HeapInUse& hour = watcher.afterOneHour;
  EXPECT_GT(minute.program, 0);
  EXPECT_EQ(hour.program, minute.program);
  EXPECT_LE(std::llabs(hour.process - minute.process), kLibraryCacheSlack);
  std::printf(
      "%d updates, %ld frames drawn; heap in use after 1 minute / 1 hour: program %lld / %lld "
      "bytes, process %lld / %lld bytes\n",
      watcher.updates, watcher.frames, minute.program, hour.program, minute.process, hour.process);
}

}  // namespace
}  // namespace tracker_test

// Starts the tests again without glibc's per-thread caches of freed blocks,
// so that the heap in use is counted exactly.
int main(int argc, char** argv) {
#ifndef KVTR_ADDRESS_SANITIZER
  if (!std::getenv("KVTR_EXACT_HEAP")) {
    std::string tunables = "glibc.malloc.tcache_count=0";
    if (const char* given = std::getenv("GLIBC_TUNABLES"))
      tunables = std::string(given) + ":" + tunables;
    setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
    setenv("KVTR_EXACT_HEAP", "1", 1);
    execv("/proc/self/exe", argv);
  }
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
