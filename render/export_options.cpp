/*
 * Checks option text into values, written only when the text is valid, and turns a game loop's
 * pass count into the frames to render, to skip and to mark as the loop.
 */
#include "render/export_options.h"

#include <cmath>
#include <cstdlib>

#include "audio/tick_frames.h"

bool ParseSampleFormat(const std::string& text, SampleFormat* format) {
  if (text == "16") {
    *format = SampleFormat::k16;
  } else if (text == "24") {
    *format = SampleFormat::k24;
  } else if (text == "32f") {
    *format = SampleFormat::k32Float;
  } else {
    return false;
  }
  return true;
}

bool ParseTargetLufs(const std::string& text, double* lufs) {
  // The character check keeps out what strtod would otherwise take, such as "inf", "1e1", hex or
  // leading spaces; the test of *end then refuses "1-2" and a lone "-".
  if (text.empty() || text.size() > 8 ||
      text.find_first_not_of("-0123456789.") != std::string::npos)
    return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(value) || value < kLowestTargetLufs ||
      value > kHighestTargetLufs)
    return false;
  *lufs = value;
  return true;
}

GameLoopPlan PlanGameLoop(int64_t passTicks, int loops, int rate) {
  GameLoopPlan plan;
  if (loops <= 1) {
    // The second pass alone: the first only lays down the tails it starts with.
    plan.passesRendered = 2;
    plan.skippedFrames = FramesBeforeTick(passTicks, rate);
    plan.loop.start = 0;
    // A difference of absolute positions, so the loop ends on the render's own frame: 117600 -
    // 58800 for 68 ticks at 44100.
    plan.loop.length = FramesBeforeTick(2 * passTicks, rate) - plan.skippedFrames;
  } else {
    plan.passesRendered = loops;
    plan.loop.start = FramesBeforeTick(passTicks * (loops - 1), rate);
    plan.loop.length = FramesBeforeTick(passTicks * loops, rate) - plan.loop.start;
  }
  return plan;
}
