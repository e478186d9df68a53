// What one frame asked of OpenGL, in order, kept by the render device when it
// skips frames that repeat the one on screen (gxtkGraphics::
// SetSkipUnchangedFrames). The device fills one recording per frame, compares
// it with the recording of the frame it last presented, and replays it only
// when they differ. Buffers are reused from frame to frame; nothing is
// allocated per primitive once they have grown to a frame's size.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/frame_damage.h"
#include "graphics/gxtk_graphics.h"

class gxtkSurface;

// Everything outside the recorded operations that decides what a frame puts
// into the colour buffer.
struct gxtkFrameStart {
  const void* context = nullptr;  // the GLFW window whose context is current
  int generation = 0;             // graphicsGeneration
  int width = 0, height = 0;      // the screen: window size over the zoom
  int framebufferWidth = 0, framebufferHeight = 0;
  // The scissor test as the previous frame left it (the device sets blend,
  // texturing and matrices itself at the start of a frame, not the scissor).
  bool scissorOn = false;
  int scissorBox[4] = {};

  bool operator==(const gxtkFrameStart& other) const;
};

struct gxtkFrameOp {
  enum Kind : int { kBatch, kClear, kBlend, kScissor };
  int kind = kBatch;
  // kBatch: primitive kind, first vertex in the recording and count; the
  // surface with the version of its content when the batch was closed.
  int primitiveType = 0;
  int firstVertex = 0;
  int vertexCount = 0;
  gxtkSurface* surface = nullptr;
  uint64_t surfaceVersion = 0;
  // kClear: colour 0..255. kBlend: the mode. kScissor: test on, and its box
  // in GL window coordinates.
  float r = 0, g = 0, b = 0;
  int blendMode = 0;
  bool scissorOn = false;
  int scissorBox[4] = {};

  bool operator==(const gxtkFrameOp& other) const;
};

class gxtkFrameRecording {
 public:
  // A recording holding more than this many vertices is given up (the device
  // draws the rest of the frame at once), so a pathological frame cannot make
  // the buffers grow without end. A tracker frame has about 9,000.
  static constexpr size_t kMaxVertices = 256 * 1024;
  static constexpr size_t kMaxOps = 64 * 1024;

  void Begin(const gxtkFrameStart& start);
  void AddBatch(int primitiveType, gxtkSurface* surface, uint64_t surfaceVersion,
                const gxtkVertex* vertices, int count);
  void AddClear(float r, float g, float b);
  void AddBlend(int mode);
  void AddScissor(bool on, const int box[4]);
  // The application's guess that area (screen pixels) shows what the last
  // frame showed dy pixels lower: lines of text moved up by dy. Checked
  // before it is used (frame_scroll.h); one per frame, the last one holds.
  void SetScroll(const gxtkRect& area, int dy) {
    scrollArea_ = area;
    scrollBy_ = dy;
  }
  const gxtkRect& scrollArea() const { return scrollArea_; }
  int scrollBy() const { return scrollBy_; }
  bool Full() const { return vertices_.size() > kMaxVertices || ops_.size() > kMaxOps; }
  // Frees the buffers (used when skipping is switched off).
  void Release();

  bool SameAs(const gxtkFrameRecording& other) const;
  // Something was drawn or cleared (not only blend or scissor set).
  bool Draws() const;

  const gxtkFrameStart& start() const { return start_; }
  const std::vector<gxtkFrameOp>& ops() const { return ops_; }
  const gxtkVertex* vertices() const { return vertices_.data(); }

  // Its primitives and tiles, built by the device when it looks for the
  // parts of the screen that changed; emptied by Begin.
  gxtkFrameIndex& index() { return index_; }
  const gxtkFrameIndex& index() const { return index_; }

 private:
  gxtkFrameIndex index_;
  gxtkFrameStart start_;
  std::vector<gxtkFrameOp> ops_;
  std::vector<gxtkVertex> vertices_;
  gxtkRect scrollArea_;
  int scrollBy_ = 0;
};
