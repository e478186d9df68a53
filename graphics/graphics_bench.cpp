// Cost of one frame shaped like the tracker's screen: 20 rectangles, 40 lines
// of 40 characters in an 11 x 12 strip font with colour changes between
// lines, and 14 images, in the tracker's order (rectangles, text, images,
// text, rectangles). Needs a display (DISPLAY=:99 under Xvfb).
//
//   BM_TrackerFrame        CPU time of the calling thread: building the batches
//                          and handing them to GL.
//   BM_TrackerFrameFinished  the same frame followed by glFinish, timed on the
//                          wall clock (includes the rasteriser's own threads).
// All report draw_calls per frame.
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "graphics/graphics_context.h"
#include "graphics/gxtk_graphics.h"
#include "graphics/image.h"

namespace {

// What SetUpScene builds once and each frame then only reads, so that no string building or image
// loading falls inside the timed loop.
struct Scene {
  c_Font* font = nullptr;
  c_Image* button = nullptr;
  std::vector<String> lines;
};

// Since 7 leaves 1 when divided by 3, a pixel is opaque white where its index plus seed is a
// multiple of 3, and clear elsewhere: with seed 1, pixels 2, 5, 8 and so on.
bool WritePng(const std::string& path, int w, int h, int seed) {
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    const bool on = ((i / 4) * 7 + seed) % 3 == 0;
    pixels[i] = pixels[i + 1] = pixels[i + 2] = on ? 255 : 0;
    pixels[i + 3] = on ? 255 : 0;
  }
  return stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4) != 0;
}

// Both benchmarks, and repeated runs of each, share one window, device and scene through the
// static pointer. Null means that the benchmark can't run.
Scene* SetUpScene() {
  static Scene* scene = nullptr;
  if (scene) return scene;
  if (!glfwInit()) return nullptr;
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWwindow* window = glfwCreateWindow(640, 475, "graphics_bench", nullptr, nullptr);
  if (!window) return nullptr;
  // GL calls act on the calling thread's current context, so this comes before the device and the
  // images.
  glfwMakeContextCurrent(window);
  graphicsGeneration += 1;
  graphicsDevice = new gxtkGraphics();
  InitGraphicsContext();

  // A writable array, because mkdtemp puts the folder's real name over the X's.
  char folder[] = "/tmp/graphics_bench_XXXXXX";
  if (!mkdtemp(folder)) return nullptr;
  const std::string fontPath = std::string(folder) + "/font.png";
  const std::string buttonPath = std::string(folder) + "/button.png";
  if (!WritePng(fontPath, 1056, 12, 1) || !WritePng(buttonPath, 32, 12, 2)) return nullptr;

  scene = new Scene();
  scene->font = LoadFont(FromLatin1(fontPath), false);
  scene->button = LoadImage(FromLatin1(buttonPath), defaultImageFlags);
  std::remove(fontPath.c_str());
  std::remove(buttonPath.c_str());
  // Last of the three, as a folder can be removed only once it is empty.
  std::remove(folder);
  if (!scene->font || !scene->button) return nullptr;
  SetFont(scene->font);
  for (int i = 0; i < 40; ++i) {
    String line;
    for (int c = 0; c < 40; ++c) line.push_back(static_cast<char16_t>(33 + (i * 7 + c * 3) % 94));
    scene->lines.push_back(line);
  }
  return scene;
}

// Colour and place follow from the rectangle's number, so calls with ranges that follow on draw
// different rectangles. Red runs from 40 to 211 for numbers 0 to 19.
void DrawRects(int first, int count) {
  for (int i = first; i < first + count; ++i) {
    SetColor(static_cast<float>(40 + i * 9), 60, 106);
    DrawRect(static_cast<float>(i * 30), static_cast<float>(i * 20), 120, 14);
  }
}

void DrawLines(const Scene& scene, int first, int count) {
  for (int i = first; i < first + count; ++i) {
    if (i % 4 == 0) {
      SetColor(113.84615f, 110.76923f, 126.15385f);
    } else {
      SetColor(148, 144, 164);
    }
    DrawText(scene.lines[i], 0, 12 * i);
  }
}

// The ranges must go on from one another to keep the totals: 8 + 4 + 4 + 4 rectangles and 4 + 32 +
// 4 lines.
void DrawTrackerFrame(const Scene& scene) {
  graphicsDevice->DeviceFrameBegin();
  screenWidth = graphicsDevice->Width();
  screenHeight = graphicsDevice->Height();
  BeginFrame();
  ClearScreen(0, 0, 0);
  DrawRects(0, 8);
  DrawLines(scene, 0, 4);
  DrawRects(8, 4);
  DrawLines(scene, 4, 32);
  DrawRects(12, 4);
  SetColor(255, 255, 255);
  for (int i = 0; i < 14; ++i) DrawImage(scene.button, 561, static_cast<float>(144 + 12 * i), 0);
  DrawLines(scene, 36, 4);
  DrawRects(16, 4);
  EndFrame();
  graphicsDevice->DeviceFrameEnd();
}

void RunFrames(benchmark::State& state, bool finish) {
  Scene* scene = SetUpScene();
  if (!scene) {
    state.SkipWithError("no OpenGL window (is DISPLAY set?) or fixture images");
    return;
  }
  // The device's count keeps running across benchmarks, so only the difference belongs to this
  // run.
  const long before = graphicsDevice->drawCallCount;
  for (auto _ : state) {
    DrawTrackerFrame(*scene);
    if (finish) glFinish();
  }
  // Outside the timed loop: waits for work still queued, so that it doesn't spill into the next
  // benchmark.
  glFinish();
  state.counters["draw_calls"] =
      static_cast<double>(graphicsDevice->drawCallCount - before) / state.iterations();
}

void BM_TrackerFrame(benchmark::State& state) { RunFrames(state, false); }
void BM_TrackerFrameFinished(benchmark::State& state) { RunFrames(state, true); }

}  // namespace

BENCHMARK(BM_TrackerFrame)->Unit(benchmark::kMicrosecond);
// Without UseRealTime the iteration count would be chosen by CPU time, which can miss time spent
// waiting in glFinish.
BENCHMARK(BM_TrackerFrameFinished)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
