// Where two recorded frames differ on screen, so that the render device can
// redraw only those parts of its offscreen screen (gxtk_graphics.h).
//
// A recording (frame_recording.h) is cut into primitives: every point, line,
// triangle, quad or polygon of a batch, and every clear. Each primitive gets
// the pixels it may touch (its bounding box, one pixel wider on every side,
// cut to the scissor box in effect) and the state it is drawn with. The window
// is divided into square tiles; a tile's pixels depend only on the ordered
// list of primitives that may touch it, so a tile whose list is the same in
// both frames, primitive by primitive (same state, same vertex bytes, same
// surface version), holds the same pixels in both. The other tiles are the
// damage, handed out as a few rectangles.
//
// Used by the render device on the main thread. Buffers are reused from frame
// to frame; an index is rebuilt only when its recording changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class gxtkFrameRecording;

// Window pixels, top-left origin, x1 and y1 excluded.
struct gxtkRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  bool Intersects(const gxtkRect& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
  bool operator==(const gxtkRect& o) const {
    return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
  }
};

// One primitive of a recording and the state it is drawn with.
struct gxtkFramePrimitive {
  uint64_t hash = 0;
  int op = 0;  // its operation in the recording (a batch or a clear)
  int firstVertex = 0, vertexCount = 0;
  int blendMode = 0;
  bool scissorOn = false;
  int scissorBox[4] = {};
  gxtkRect area;  // the pixels it may touch
};

// The primitives of one recording and, for every tile, the ones that may
// touch it, in drawing order.
class gxtkFrameIndex {
 public:
  static constexpr int kTileSize = 32;

  // Builds the index of frame as drawn on a window of the frame's size.
  void Build(const gxtkFrameRecording& frame);
  void Invalidate() { built_ = false; }
  bool built() const { return built_; }

  const std::vector<gxtkFramePrimitive>& primitives() const { return primitives_; }

 private:
  friend class gxtkFrameDamage;

  bool built_ = false;
  int tilesX_ = 0, tilesY_ = 0;
  std::vector<gxtkFramePrimitive> primitives_;
  // Tile t lists tileEntries_[tileStart_[t] .. tileStart_[t + 1]).
  std::vector<int> tileStart_;
  std::vector<int> tileEntries_;
  std::vector<int> tileFill_;  // next free entry per tile while building
  // Primitive index by hash, open addressing; -1 marks a free slot.
  std::vector<int> byHash_;
};

class gxtkFrameDamage {
 public:
  // Every rectangle costs a pass over the frame's batches, and a draw call
  // costs more than many pixels on a software rasteriser: rectangles are
  // joined until no more than this many are left.
  static constexpr size_t kMaxRects = 2;

  // Fills rects with the parts of the window where current's pixels may
  // differ from previous's. Both recordings must have the same frame start
  // and built indexes. Returns false when nearly everything changed and a
  // full redraw is the cheaper way.
  bool Find(const gxtkFrameRecording& previous, const gxtkFrameIndex& previousIndex,
            const gxtkFrameRecording& current, const gxtkFrameIndex& currentIndex,
            std::vector<gxtkRect>& rects);

 private:
  // For every primitive of current, the equal primitive of previous or -1.
  std::vector<int> match_;
  std::vector<unsigned char> damaged_;  // per tile
};
