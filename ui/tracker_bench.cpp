// Cost of the tracker's hooks with a song playing: one Update, one Render of
// the full screen (finished by reading one pixel back, so the rasteriser's
// work is included), and both together, as the main loop runs them. Prints
// CPU time per update and per frame (process time: Mesa's llvmpipe
// rasterises on threads of its own) and the draw calls of one frame; also
// the cost of the Create hook.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "graphics/gxtk_graphics.h"
#include "shell/app.h"
#include "shell/game.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "ui/editor_state.h"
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
  app.Reset();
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

// The Create hook alone: fonts, spinner image, seven waveforms, blank song, undo ring.
void BM_Create(benchmark::State& state) {
  if (!TrackerDriver::Start()) return state.SkipWithError("no display");
  for (auto _ : state) appInstance->Create();
}

BENCHMARK(BM_Create)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Update)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Render)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateAndRender)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
