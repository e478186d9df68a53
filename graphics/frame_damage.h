// Where two recorded frames differ on screen, so that the render device can
// redraw only those parts of its offscreen screen (gxtk_graphics.h).
//
// A recording (frame_recording.h) is cut into primitives: every point, line,
// triangle, quad or polygon of a batch, and every clear. Each primitive gets
// the pixels it may touch (its bounding box: to whole pixels for a filled
// one, one pixel wider on every side for a line or point; cut to the
// scissor box in effect) and the state it is drawn with. Equal
// primitives of the two frames (same state, same vertex bytes, same surface
// version) are paired in drawing order; a pixel that no unpaired primitive
// may touch is drawn by the same primitives in the same order in both
// frames, so it holds the same value. The pixels of the unpaired ones, on a
// grid of tiles, are the damage, handed out as a few rectangles.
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
  // The same box in pixels s times as large (a zoomed framebuffer).
  gxtkRect Scaled(int s) const { return {x0 * s, y0 * s, x1 * s, y1 * s}; }
  // The smallest rectangle holding both.
  gxtkRect Joined(const gxtkRect& o) const {
    return {x0 < o.x0 ? x0 : o.x0, y0 < o.y0 ? y0 : o.y0, x1 > o.x1 ? x1 : o.x1,
            y1 > o.y1 ? y1 : o.y1};
  }
  bool operator==(const gxtkRect& o) const {
    return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
  }
};

// A scissor box (GL window coordinates, origin bottom-left, {x, y, width,
// height}) in window pixels on a window height pixels high.
gxtkRect gxtkScissorRect(const int box[4], int height);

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

// The primitives of one recording, in drawing order.
class gxtkFrameIndex {
 public:
  // Damage is marked on a grid of tiles this many pixels wide and high:
  // low, so that a changed line of text is redrawn without much of the
  // lines above and below it.
  static constexpr int kTileWidth = 16, kTileHeight = 4;

  // Builds the index of frame as drawn on a window of the frame's size.
  void Build(const gxtkFrameRecording& frame);
  void Invalidate() { built_ = false; }
  bool built() const { return built_; }

  const std::vector<gxtkFramePrimitive>& primitives() const { return primitives_; }

 private:
  friend class gxtkFrameDamage;

  // The first primitive with this hash, or -1.
  int FirstWithHash(uint64_t hash) const;
  void HashPrimitives() const;

  bool built_ = false;
  int tilesX_ = 0, tilesY_ = 0;
  std::vector<gxtkFramePrimitive> primitives_;
  // Primitive index by hash, open addressing, index -1 marks a free slot;
  // made when first looked into. The slot holds the hash itself so a probe
  // never reads a primitive.
  struct HashSlot {
    uint64_t hash;
    int index;
  };
  mutable bool hashed_ = false;
  mutable std::vector<HashSlot> byHash_;
};

class gxtkFrameDamage {
 public:
  // Every rectangle costs a pass over the frame's batches, and a draw call
  // costs more than many pixels on a software rasteriser: rectangles are
  // joined until no more than this many are left.
  static constexpr size_t kMaxRects = 2;

  // Fills rects with the parts of the window where current's pixels may
  // differ from previous's, leaving out tiles inside settled (pixels the
  // caller has already made right). Both recordings must have the same
  // frame start and built indexes. Returns false when nearly everything
  // changed and a full redraw is the cheaper way.
  bool Find(const gxtkFrameRecording& previous, const gxtkFrameIndex& previousIndex,
            const gxtkFrameRecording& current, const gxtkFrameIndex& currentIndex,
            std::vector<gxtkRect>& rects, const gxtkRect& settled = gxtkRect());

 private:
  void Mark(const gxtkRect& area, int tilesX);

  std::vector<unsigned char> damaged_;  // per tile
  // Tiles inside these tile bounds (x0, y0 included, x1, y1 excluded) are
  // never marked.
  gxtkRect settledTiles_;
};
