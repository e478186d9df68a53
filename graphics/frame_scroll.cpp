#include "graphics/frame_scroll.h"

#include <cmath>
#include <vector>

#include "graphics/frame_recording.h"
#include "graphics/graphics_context.h"
#include "graphics/gxtk_graphics.h"

namespace {

bool Contains(const gxtkRect& outer, const gxtkRect& inner) {
  return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 &&
         inner.y1 <= outer.y1;
}

// The next primitive from `from` on that may touch region, or the end.
size_t NextTouching(const std::vector<gxtkFramePrimitive>& primitives, size_t from,
                    const gxtkRect& region) {
  while (from < primitives.size() && !primitives[from].area.Intersects(region)) ++from;
  return from;
}

// Four vertices of one colour, untextured, going round an axis-aligned
// rectangle with whole-pixel corners: every pixel it covers gets the same
// colour. Its pixels are put in rect.
bool FlatRectangle(const gxtkFrameOp& op, const gxtkVertex* v, int count, gxtkRect& rect) {
  if (op.surface != nullptr || op.primitiveType != gxtkGraphics::kQuads || count != 4) return false;
  float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
  for (int i = 0; i < 4; ++i) {
    if (v[i].colour != v[0].colour || std::isnan(v[i].x) || std::isnan(v[i].y)) return false;
    x0 = std::fmin(x0, v[i].x);
    x1 = std::fmax(x1, v[i].x);
    y0 = std::fmin(y0, v[i].y);
    y1 = std::fmax(y1, v[i].y);
  }
  for (int i = 0; i < 4; ++i) {
    const gxtkVertex& a = v[i];
    const gxtkVertex& b = v[(i + 1) % 4];
    if ((a.x != x0 && a.x != x1) || (a.y != y0 && a.y != y1)) return false;
    // Neighbours share exactly one coordinate: a rectangle, not a bow tie.
    if ((a.x == b.x) == (a.y == b.y)) return false;
  }
  for (float edge : {x0, x1, y0, y1}) {
    if (edge != std::floor(edge) || std::fabs(edge) > 1e6f) return false;
  }
  rect = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
  return true;
}

// The scissor box, if on, leaves every pixel of region in.
bool ScissorKeeps(const gxtkFramePrimitive& p, const gxtkRect& region, int screenHeight) {
  return !p.scissorOn || Contains(gxtkScissorRect(p.scissorBox, screenHeight), region);
}

class ScrollCheck {
 public:
  ScrollCheck(const gxtkFrameRecording& previous, const gxtkFrameRecording& current,
              const gxtkRect& area, int dy)
      : previous_(previous),
        current_(current),
        area_(area),
        source_{area.x0, area.y0 + dy, area.x1, area.y1 + dy},
        dy_(dy) {}

  const gxtkRect& source() const { return source_; }

  // now (current frame, over the area) does to its pixels what was
  // (previous frame, over the source) did to theirs.
  bool Pair(const gxtkFramePrimitive& now, const gxtkFramePrimitive& was, bool first) const {
    const int height = current_.start().height;
    if (now.blendMode != was.blendMode || !ScissorKeeps(now, area_, height) ||
        !ScissorKeeps(was, source_, height)) {
      return false;
    }
    const gxtkFrameOp& a = current_.ops()[now.op];
    const gxtkFrameOp& b = previous_.ops()[was.op];
    if (a.kind != b.kind) return false;
    if (a.kind == gxtkFrameOp::kClear) return a.r == b.r && a.g == b.g && a.b == b.b;
    if (a.primitiveType != b.primitiveType || a.surface != b.surface ||
        a.surfaceVersion != b.surfaceVersion || now.vertexCount != was.vertexCount) {
      return false;
    }
    const gxtkVertex* v = current_.vertices() + now.firstVertex;
    const gxtkVertex* w = previous_.vertices() + was.firstVertex;
    // A flat rectangle over the full height of both regions, with the same
    // sides: whether it covers a pixel depends on the pixel's column only.
    gxtkRect r, q;
    if (FlatRectangle(a, v, now.vertexCount, r) && FlatRectangle(b, w, was.vertexCount, q) &&
        v[0].colour == w[0].colour && r.x0 == q.x0 && r.x1 == q.x1 && r.y0 <= area_.y0 &&
        r.y1 >= area_.y1 && q.y0 <= source_.y0 && q.y1 >= source_.y1) {
      return !first ||
             (Contains(r, area_) && now.blendMode != BlendAdditive && v[0].colour >> 24 == 255);
    }
    if (first) return false;
    for (int i = 0; i < now.vertexCount; ++i) {
      if (v[i].x != w[i].x || v[i].u != w[i].u || v[i].v != w[i].v || v[i].colour != w[i].colour ||
          static_cast<double>(w[i].y) - static_cast<double>(v[i].y) != dy_) {
        return false;
      }
    }
    return true;
  }

 private:
  const gxtkFrameRecording& previous_;
  const gxtkFrameRecording& current_;
  gxtkRect area_, source_;
  int dy_;
};

}  // namespace

bool ScrollRepeatsPixels(const gxtkFrameRecording& previous, const gxtkFrameIndex& before,
                         const gxtkFrameRecording& current, const gxtkFrameIndex& after,
                         const gxtkRect& area, int dy) {
  const gxtkRect screen{0, 0, current.start().width, current.start().height};
  ScrollCheck check(previous, current, area, dy);
  if (area.Empty() || dy == 0 || !Contains(screen, area) || !Contains(screen, check.source()) ||
      !before.built() || !after.built()) {
    return false;
  }
  const std::vector<gxtkFramePrimitive>& now = after.primitives();
  const std::vector<gxtkFramePrimitive>& was = before.primitives();
  size_t i = NextTouching(now, 0, area), j = NextTouching(was, 0, check.source());
  for (bool first = true;; first = false) {
    if (i == now.size() || j == was.size()) return i == now.size() && j == was.size() && !first;
    if (!check.Pair(now[i], was[j], first)) return false;
    i = NextTouching(now, i + 1, area);
    j = NextTouching(was, j + 1, check.source());
  }
}
