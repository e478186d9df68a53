// The export options that shape the written file beyond the render itself:
// the sample format, loudness normalisation and a seamless game loop. Read
// from the command line (kvtr render) and carried in every export request;
// the F4 export uses the defaults. Plain values, any thread.
//
// A game loop file holds passes of the song as heard while it loops: with
// one pass that pass is the song's second one (it starts with the tails of
// the pass before it), so the file loops onto itself without a seam. With
// `loops` N > 1 the file holds the first N passes and its loop is the last,
// the passes before it an intro.
#pragma once

#include <cstdint>
#include <string>

enum class SampleFormat { k16, k24, k32Float };

struct ExportOptions {
  SampleFormat format = SampleFormat::k16;
  bool normalize = false;
  double targetLufs = -14.0;
  bool gameLoop = false;
};

constexpr double kDefaultTargetLufs = -14.0;
constexpr double kLowestTargetLufs = -60.0;
constexpr double kHighestTargetLufs = 0.0;
// Normalising never lifts the true peak above this.
constexpr double kTruePeakCeilingDbtp = -1.0;

// "16", "24" or "32f".
bool ParseSampleFormat(const std::string& text, SampleFormat* format);
// A loudness target in LUFS, kLowestTargetLufs to kHighestTargetLufs ("-14",
// "-23.5").
bool ParseTargetLufs(const std::string& text, double* lufs);

// The frames of the loop in the written file.
struct LoopPoints {
  int64_t start = 0;
  int64_t length = 0;
};

// What a game loop file of `loops` passes is cut from: the render runs
// `passesRendered` passes and the file leaves out its first `skippedFrames`.
struct GameLoopPlan {
  int passesRendered = 1;
  int64_t skippedFrames = 0;
  LoopPoints loop;  // in the written file
};

// For a song of `passTicks` ticks a pass at `rate`.
GameLoopPlan PlanGameLoop(int64_t passTicks, int loops, int rate);
