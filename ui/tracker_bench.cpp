// Cost of the tracker's hooks with a song playing: one Update, one Render of
// the full screen (finished by reading one pixel back, so the rasteriser's
// work is included), and both together, as the main loop runs them. Prints
// CPU time per update and per frame (process time: Mesa's llvmpipe
// rasterises on threads of its own) and the draw calls of one frame; also
// the cost of the Create hook, and the longest update of a playing song when
// autosave writes a recovery file in it. KVTR_BENCH_SOUND picks the sound
// setting (clean by default).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/sound_quality.h"
#include "graphics/gxtk_graphics.h"
#include "shell/app.h"
#include "shell/game.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "storage/recovery_files.h"
#include "ui/autosave.h"
#include "ui/editor_state.h"
#include "ui/screen.h"
#include "ui/testing/tracker_driver.h"

namespace {

using tracker_test::TrackerDriver;

TrackerDriver& App() {
  static TrackerDriver app;
  return app;
}

// A busy song: notes on every row of every voice, four positions, played.
bool StartPlayingSong() {
  if (!TrackerDriver::Start()) return false;
  TrackerDriver& app = App();
  // A run before this one may have autosaved; a fresh start must not stop
  // at the question offering those files back.
  FinishAutosave();
  ForgetRecovery();
  app.Reset();
  // KVTR_BENCH_SOUND=clean|chip|classic times that sound setting.
  SoundQuality sound = kDefaultSoundQuality;
  if (const char* name = std::getenv("KVTR_BENCH_SOUND")) ParseSoundQuality(name, &sound);
  SetSoundQuality(sound);
  app.Update();
  const char16_t keys[] = u"qwertzuiopysxdcv";
  for (int v = 1; v <= kVoices; ++v) {
    for (int k = 0; k < 4 * kPatternRows; ++k) {
      SetCell(noteTrack[v], k, keys[(k + v) % 16]);
      SetCell(volumeTrack[v], k, u'8');
      SetCell(instrumentTrack[v], k, u'1');
      SetCell(octaveTrack[v], k, u'2');
    }
  }
  for (int p = 0; p < 4; ++p) orderList[p] = p;
  songLengthRows = 4 * kPatternRows;
  ticksPerRow = 2;
  app.PressKey(KeyF1);
  app.Update();
  return transportState == kPlaying;
}

void FinishFrame() {
  std::vector<int> pixel(1);
  graphicsDevice->ReadPixels(pixel, 0, 0, 1, 1, 0, 1);
}

void BM_Update(benchmark::State& state) {
  if (!StartPlayingSong()) return state.SkipWithError("no display");
  for (auto _ : state) currentGame->GameUpdate();
}

void BM_Render(benchmark::State& state) {
  if (!StartPlayingSong()) return state.SkipWithError("no display");
  long calls = 0;
  for (auto _ : state) {
    long before = graphicsDevice->drawCallCount;
    currentGame->GameRender();
    calls += graphicsDevice->drawCallCount - before;
    FinishFrame();
  }
  state.counters["draw_calls_per_frame"] =
      benchmark::Counter(static_cast<double>(calls) / state.iterations());
}

void BM_UpdateAndRender(benchmark::State& state) {
  if (!StartPlayingSong()) return state.SkipWithError("no display");
  for (auto _ : state) {
    currentGame->GameUpdate();
    currentGame->GameRender();
    FinishFrame();
  }
}

// A second of playing as the main loop shows it, at the zoom given: 51
// updates, each followed by a frame drawn only where it changed on the kept
// screen, or not at all when nothing changed (speed 4: a row step every
// fourth update). Process CPU per second of playing, and the frames drawn.
void BM_PlayingSecondAsShown(benchmark::State& state) {
  if (!StartPlayingSong()) return state.SkipWithError("no display");
  currentGame->ChangeWindowZoom(static_cast<int>(state.range(0)));
  ticksPerRow = 4;
  graphicsDevice->SetKeepScreen(true);
  const ScreenRedraws before = ScreenRedrawCounts();
  for (auto _ : state) {
    for (int i = 0; i < 51; ++i) {
      currentGame->GameUpdate();
      currentGame->GameRender();
    }
    FinishFrame();
  }
  const ScreenRedraws& after = ScreenRedrawCounts();
  graphicsDevice->SetKeepScreen(false);
  currentGame->ChangeWindowZoom(1);
  const double n = static_cast<double>(state.iterations());
  state.counters["frames_in_parts_per_second"] =
      benchmark::Counter((after.inParts - before.inParts) / n);
  state.counters["frames_whole_per_second"] = benchmark::Counter((after.whole - before.whole) / n);
}

// The frame of one row step while playing, at the zoom given, on the kept
// screen: the pattern's lines move up, the new row comes in, meters jump.
// Process CPU of that frame alone (the updates and frames between row steps
// are left out of the time).
void BM_RowStepFrame(benchmark::State& state) {
  if (!StartPlayingSong()) return state.SkipWithError("no display");
  currentGame->ChangeWindowZoom(static_cast<int>(state.range(0)));
  ticksPerRow = 4;
  graphicsDevice->SetKeepScreen(true);
  currentGame->GameRender();
  const ScreenRedraws before = ScreenRedrawCounts();
  for (auto _ : state) {
    state.PauseTiming();
    const int row = currentRow;
    while (currentRow == row) {
      currentGame->GameUpdate();
      if (currentRow == row) currentGame->GameRender();
    }
    FinishFrame();
    state.ResumeTiming();
    currentGame->GameRender();
    FinishFrame();
  }
  const ScreenRedraws& after = ScreenRedrawCounts();
  graphicsDevice->SetKeepScreen(false);
  currentGame->ChangeWindowZoom(1);
  state.counters["scrolled_share"] =
      benchmark::Counter(static_cast<double>(after.scrolled - before.scrolled) /
                         static_cast<double>(state.iterations()));
}

// Autosave every second (51 updates) while the song plays; before every
// update a cell of pattern 255 changes, so each autosave writes the largest
// song file there is (all 256 patterns). Wall time per update, the longest
// with and without an autosave in it (the update copies and encodes the
// song; the file itself is written on autosave's own thread).
void BM_UpdateWithAutosave(benchmark::State& state) {
  setenv("KVTR_AUTOSAVE_SECONDS", "1", 1);
  bool playing = StartPlayingSong();
  unsetenv("KVTR_AUTOSAVE_SECONDS");
  if (!playing) return state.SkipWithError("no display");
  double longestWithAutosave = 0, longestWithout = 0, autosaveTotal = 0;
  long autosaves = 0, updates = 0;
  String newest;
  for (auto _ : state) {
    for (int i = 0; i < 51; ++i) {
      SetCell(noteTrack[1], kColumnLength - 1, (updates & 1) ? u'q' : u'w');
      auto start = std::chrono::steady_clock::now();
      currentGame->GameUpdate();
      double micros =
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count();
      ++updates;
      state.PauseTiming();
      FinishAutosave();  // so a new file belongs to the update that started it
      std::vector<String> files = RecoveryFilesNewestFirst();
      bool wrote = !files.empty() && files.front() != newest;
      if (wrote) newest = files.front();
      state.ResumeTiming();
      double& longest = wrote ? longestWithAutosave : longestWithout;
      longest = std::max(longest, micros);
      autosaves += wrote;
      if (wrote) autosaveTotal += micros;
    }
  }
  state.counters["longest_update_with_autosave_us"] = longestWithAutosave;
  state.counters["longest_update_without_us"] = longestWithout;
  state.counters["autosaves"] = static_cast<double>(autosaves);
  state.counters["mean_update_with_autosave_us"] = autosaves ? autosaveTotal / autosaves : 0;
  state.counters["still_playing"] = transportState == kPlaying;
}

// The Create hook alone: fonts, spinner image, seven waveforms, blank song, undo ring.
void BM_Create(benchmark::State& state) {
  if (!TrackerDriver::Start()) return state.SkipWithError("no display");
  for (auto _ : state) appInstance->Create();
}

BENCHMARK(BM_Create)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Update)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Render)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateAndRender)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayingSecondAsShown)
    ->Arg(1)
    ->Arg(3)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowStepFrame)->Arg(1)->Arg(3)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateWithAutosave)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
