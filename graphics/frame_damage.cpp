#include "graphics/frame_damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/frame_recording.h"
#include "graphics/gxtk_graphics.h"

namespace {

constexpr int kTileW = gxtkFrameIndex::kTileWidth;
constexpr int kTileH = gxtkFrameIndex::kTileHeight;

uint64_t Mix(uint64_t hash, uint64_t word) { return (hash ^ word) * 0x100000001b3ULL; }

// The low bits of Mix's product depend only on the low bits of the words
// mixed in, and a float at a whole pixel has none set: a table slot is taken
// from a hash with every bit stirred in.
size_t SlotOf(uint64_t hash, size_t mask) {
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdULL;
  hash ^= hash >> 33;
  return static_cast<size_t>(hash) & mask;
}

uint64_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// The pixels a primitive from lo to hi may touch along one axis. A filled
// primitive covers a pixel only when a sample point (the pixel's centre, or
// the centre of one of its framebuffer pixels when zoomed) lies inside it,
// and those lie strictly inside the pixel: [floor(lo), ceil(hi)). That holds
// however far the rasteriser's snapping moves an edge, as it moves it far
// less than from a pixel's edge to its nearest sample point. A line or
// point of width one stays within a pixel of its vertices:
// [floor(lo) - 1, floor(hi) + 2).
bool PixelSpan(float lo, float hi, bool filled, int& first, int& end) {
  if (std::isnan(lo) || std::isnan(hi)) return false;
  constexpr float kFar = 1e7f;
  lo = std::max(-kFar, std::min(kFar, lo));
  hi = std::max(-kFar, std::min(kFar, hi));
  if (filled) {
    first = static_cast<int>(std::floor(lo));
    end = static_cast<int>(std::ceil(hi));
  } else {
    first = static_cast<int>(std::floor(lo)) - 1;
    end = static_cast<int>(std::floor(hi)) + 2;
  }
  return true;
}

long long Area(const gxtkRect& r) { return static_cast<long long>(r.x1 - r.x0) * (r.y1 - r.y0); }

gxtkRect Intersect(const gxtkRect& a, const gxtkRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool SameState(const gxtkFrameRecording& fa, const gxtkFramePrimitive& a,
               const gxtkFrameRecording& fb, const gxtkFramePrimitive& b) {
  if (a.hash != b.hash || a.vertexCount != b.vertexCount || a.blendMode != b.blendMode ||
      a.scissorOn != b.scissorOn) {
    return false;
  }
  if (a.scissorOn && !std::equal(a.scissorBox, a.scissorBox + 4, b.scissorBox)) return false;
  const gxtkFrameOp& oa = fa.ops()[a.op];
  const gxtkFrameOp& ob = fb.ops()[b.op];
  if (oa.kind != ob.kind) return false;
  if (oa.kind == gxtkFrameOp::kClear) return oa.r == ob.r && oa.g == ob.g && oa.b == ob.b;
  return oa.primitiveType == ob.primitiveType && oa.surface == ob.surface &&
         oa.surfaceVersion == ob.surfaceVersion;
}

// Equal primitives put the same pixels into the same places.
bool SamePrimitive(const gxtkFrameRecording& fa, const gxtkFramePrimitive& a,
                   const gxtkFrameRecording& fb, const gxtkFramePrimitive& b) {
  return SameState(fa, a, fb, b) &&
         (a.vertexCount == 0 ||
          std::memcmp(fa.vertices() + a.firstVertex, fb.vertices() + b.firstVertex,
                      static_cast<size_t>(a.vertexCount) * sizeof(gxtkVertex)) == 0);
}

}  // namespace

gxtkRect gxtkScissorRect(const int box[4], int height) {
  const int y0 = height - box[1] - box[3];
  return {box[0], y0, box[0] + box[2], y0 + box[3]};
}

void gxtkFrameIndex::Build(const gxtkFrameRecording& frame) {
  const gxtkFrameStart& start = frame.start();
  const gxtkRect screen{0, 0, std::max(0, start.width), std::max(0, start.height)};
  tilesX_ = (screen.x1 + kTileW - 1) / kTileW;
  tilesY_ = (screen.y1 + kTileH - 1) / kTileH;
  primitives_.clear();

  int blendMode = 0;  // the frame set-up's blend function
  bool scissorOn = start.scissorOn;
  int scissorBox[4];
  std::copy(start.scissorBox, start.scissorBox + 4, scissorBox);
  const std::vector<gxtkFrameOp>& ops = frame.ops();
  const gxtkVertex* vertices = frame.vertices();

  for (size_t o = 0; o < ops.size(); ++o) {
    const gxtkFrameOp& op = ops[o];
    if (op.kind == gxtkFrameOp::kBlend) {
      blendMode = op.blendMode;
      continue;
    }
    if (op.kind == gxtkFrameOp::kScissor) {
      scissorOn = op.scissorOn;
      std::copy(op.scissorBox, op.scissorBox + 4, scissorBox);
      continue;
    }
    gxtkFramePrimitive primitive;
    primitive.op = static_cast<int>(o);
    primitive.blendMode = blendMode;
    primitive.scissorOn = scissorOn;
    if (scissorOn) std::copy(scissorBox, scissorBox + 4, primitive.scissorBox);
    const gxtkRect visible =
        scissorOn ? Intersect(screen, gxtkScissorRect(scissorBox, screen.y1)) : screen;
    uint64_t stateHash = Mix(Mix(0xcbf29ce484222325ULL, static_cast<uint64_t>(op.kind)),
                             static_cast<uint64_t>(blendMode));
    if (scissorOn) {
      for (int v : scissorBox) stateHash = Mix(stateHash, static_cast<uint32_t>(v));
    }
    if (op.kind == gxtkFrameOp::kClear) {
      primitive.hash = Mix(Mix(Mix(stateHash, FloatBits(op.r)), FloatBits(op.g)), FloatBits(op.b));
      primitive.area = visible;
      primitives_.push_back(primitive);
      continue;
    }
    if (op.kind != gxtkFrameOp::kBatch || op.vertexCount <= 0) continue;
    stateHash = Mix(Mix(Mix(stateHash, static_cast<uint64_t>(op.primitiveType)),
                        reinterpret_cast<uintptr_t>(op.surface)),
                    op.surfaceVersion);
    // Quads, points, lines and triangles hold 4, 1, 2 and 3 vertices; any
    // larger kind is a polygon of that many.
    const int size = op.primitiveType >= 1 ? op.primitiveType : 1;
    for (int first = 0; first < op.vertexCount; first += size) {
      primitive.firstVertex = op.firstVertex + first;
      primitive.vertexCount = std::min(size, op.vertexCount - first);
      const gxtkVertex* v = vertices + primitive.firstVertex;
      float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
      for (int i = 1; i < primitive.vertexCount; ++i) {
        minX = std::min(minX, v[i].x);
        maxX = std::max(maxX, v[i].x);
        minY = std::min(minY, v[i].y);
        maxY = std::max(maxY, v[i].y);
      }
      // The first vertex (place, texel and colour) and the last corner tell
      // primitives apart well enough; equal hashes are compared in full.
      uint32_t words[2 * sizeof(gxtkVertex) / 4];
      std::memcpy(words, v, sizeof(gxtkVertex));
      std::memcpy(words + sizeof(gxtkVertex) / 4, v + primitive.vertexCount - 1,
                  sizeof(gxtkVertex));
      uint64_t hash = stateHash;
      for (uint32_t word : words) hash = Mix(hash, word);
      // min and max skip a NaN in all but the first vertex; test them all.
      bool finite = true;
      for (int i = 0; i < primitive.vertexCount; ++i) {
        if (std::isnan(v[i].x) || std::isnan(v[i].y)) finite = false;
      }
      primitive.hash = hash;
      gxtkRect area;
      const bool filled =
          op.primitiveType >= gxtkGraphics::kTriangles && primitive.vertexCount >= 3;
      if (finite && PixelSpan(minX, maxX, filled, area.x0, area.x1) &&
          PixelSpan(minY, maxY, filled, area.y0, area.y1)) {
        primitive.area = Intersect(area, visible);
      } else {
        primitive.area = visible;  // anywhere it is allowed to draw
      }
      primitives_.push_back(primitive);
    }
  }

  hashed_ = false;
  built_ = true;
}

void gxtkFrameIndex::HashPrimitives() const {
  if (hashed_) return;
  size_t slots = 16;
  while (slots < primitives_.size() * 2) slots *= 2;
  byHash_.assign(slots, HashSlot{0, -1});
  for (size_t i = 0; i < primitives_.size(); ++i) {
    const uint64_t hash = primitives_[i].hash;
    size_t slot = SlotOf(hash, slots - 1);
    while (byHash_[slot].index >= 0 && byHash_[slot].hash != hash) slot = (slot + 1) & (slots - 1);
    if (byHash_[slot].index < 0) byHash_[slot] = {hash, static_cast<int>(i)};
  }
  hashed_ = true;
}

int gxtkFrameIndex::FirstWithHash(uint64_t hash) const {
  HashPrimitives();
  const size_t mask = byHash_.size() - 1;
  size_t slot = SlotOf(hash, mask);
  while (byHash_[slot].index >= 0 && byHash_[slot].hash != hash) slot = (slot + 1) & mask;
  return byHash_[slot].index;
}

void gxtkFrameDamage::Mark(const gxtkRect& area, int tilesX) {
  if (area.Empty()) return;
  const gxtkRect& s = settledTiles_;
  for (int ty = area.y0 / kTileH; ty <= (area.y1 - 1) / kTileH; ++ty) {
    const bool settledRow = ty >= s.y0 && ty < s.y1;
    for (int tx = area.x0 / kTileW; tx <= (area.x1 - 1) / kTileW; ++tx) {
      if (!settledRow || tx < s.x0 || tx >= s.x1) damaged_[ty * tilesX + tx] = 1;
    }
  }
}

bool gxtkFrameDamage::Find(const gxtkFrameRecording& previous, const gxtkFrameIndex& before,
                           const gxtkFrameRecording& current, const gxtkFrameIndex& after,
                           std::vector<gxtkRect>& rects, const gxtkRect& settled) {
  rects.clear();
  // The tiles wholly inside settled.
  settledTiles_ = {(settled.x0 + kTileW - 1) / kTileW, (settled.y0 + kTileH - 1) / kTileH,
                   settled.x1 / kTileW, settled.y1 / kTileH};
  if (settled.Empty() || settled.x0 < 0 || settled.y0 < 0) settledTiles_ = gxtkRect();
  if (!before.built() || !after.built() || before.tilesX_ != after.tilesX_ ||
      before.tilesY_ != after.tilesY_) {
    return false;
  }
  const int tilesX = after.tilesX_, tilesY = after.tilesY_;
  const int tiles = tilesX * tilesY;
  damaged_.assign(static_cast<size_t>(tiles), 0);

  // Pair equal primitives in drawing order: most follow the last pair, the
  // rest are looked up by hash; every pair is checked byte for byte. The
  // primitives left unpaired in either frame are the only ones whose pixels
  // can differ: elsewhere both frames draw the same primitives in the same
  // order.
  const std::vector<gxtkFramePrimitive>& old = before.primitives_;
  const std::vector<gxtkFramePrimitive>& now = after.primitives_;
  size_t next = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    if (next < old.size() && SamePrimitive(previous, old[next], current, now[i])) {
      ++next;
      continue;
    }
    // Changed in place (a meter's height, a text of the same length): the
    // next ones pair again, and the hash table is not needed.
    if (next + 1 < old.size() && i + 1 < now.size() &&
        SamePrimitive(previous, old[next + 1], current, now[i + 1])) {
      Mark(old[next].area, tilesX);
      Mark(now[i].area, tilesX);
      ++next;
      continue;
    }
    const int candidate = before.FirstWithHash(now[i].hash);
    if (candidate >= static_cast<int>(next) &&
        SamePrimitive(previous, old[candidate], current, now[i])) {
      for (; next < static_cast<size_t>(candidate); ++next) Mark(old[next].area, tilesX);
      ++next;
    } else {
      Mark(now[i].area, tilesX);
    }
  }
  for (; next < old.size(); ++next) Mark(old[next].area, tilesX);

  int damagedTiles = 0;
  for (unsigned char d : damaged_) damagedTiles += d;
  if (damagedTiles * 4 > tiles * 3) return false;

  // Runs of damaged tiles along each row, joined with the rectangle above
  // when they span the same columns.
  const int width = current.start().width, height = current.start().height;
  for (int ty = 0; ty < tilesY; ++ty) {
    for (int tx = 0; tx < tilesX;) {
      if (!damaged_[ty * tilesX + tx]) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end < tilesX && damaged_[ty * tilesX + end]) ++end;
      gxtkRect run{tx * kTileW, ty * kTileH, std::min(width, end * kTileW),
                   std::min(height, (ty + 1) * kTileH)};
      bool joined = false;
      for (gxtkRect& r : rects) {
        if (r.x0 == run.x0 && r.x1 == run.x1 && r.y1 == run.y0) {
          r.y1 = run.y1;
          joined = true;
          break;
        }
      }
      if (!joined) rects.push_back(run);
      tx = end;
    }
  }
  // Every rectangle is one more pass over the frame's batches; join the
  // pair whose joint box adds the fewest pixels until few are left. Many
  // rectangles (ragged lines of text all over the screen) are joined with
  // their neighbour in top-to-bottom order only, as looking at every pair
  // for every join would cost a cube of their number.
  constexpr size_t kAllPairsUpTo = 16;
  while (rects.size() > kMaxRects) {
    size_t bestA = 0, bestB = 1;
    long long bestGrowth = -1;
    const bool neighbours = rects.size() > kAllPairsUpTo;
    for (size_t a = 0; a < rects.size(); ++a) {
      const size_t last = neighbours ? std::min(a + 2, rects.size()) : rects.size();
      for (size_t b = a + 1; b < last; ++b) {
        const gxtkRect box = rects[a].Joined(rects[b]);
        const long long growth = Area(box) - Area(rects[a]) - Area(rects[b]);
        if (bestGrowth < 0 || growth < bestGrowth) {
          bestGrowth = growth;
          bestA = a;
          bestB = b;
        }
      }
    }
    rects[bestA] = rects[bestA].Joined(rects[bestB]);
    rects.erase(rects.begin() + static_cast<long>(bestB));
  }
  return true;
}
