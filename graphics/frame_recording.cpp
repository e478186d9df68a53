/*
 * Collects one frame's drawing operations into a flat list, with the vertices of its batches end
 * to end in a second array, and decides whether two such frames are the same. Begin starts a frame
 * and must come before the Add calls, whose order is kept as the drawing order. SameAs goes from
 * cheap to costly: frame start and sizes, then each operation, then the vertex bytes in one block.
 */
#include "graphics/frame_recording.h"

#include <cstring>

namespace {

bool SameBox(const int a[4], const int b[4]) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

}  // namespace

bool gxtkFrameStart::operator==(const gxtkFrameStart& o) const {
  return context == o.context && generation == o.generation && width == o.width &&
         height == o.height && framebufferWidth == o.framebufferWidth &&
         framebufferHeight == o.framebufferHeight && scissorOn == o.scissorOn &&
         (!scissorOn || SameBox(scissorBox, o.scissorBox));
}

// Only the fields that the kind uses are compared. A kind outside the four equals nothing, not
// even itself, so a frame holding one never counts as the same.
bool gxtkFrameOp::operator==(const gxtkFrameOp& o) const {
  if (kind != o.kind) return false;
  switch (kind) {
    case kBatch:
      // Vertices are compared separately, over the whole recording.
      return primitiveType == o.primitiveType && firstVertex == o.firstVertex &&
             vertexCount == o.vertexCount && surface == o.surface &&
             surfaceVersion == o.surfaceVersion;
    case kClear: return r == o.r && g == o.g && b == o.b;
    case kBlend: return blendMode == o.blendMode;
    case kScissor:
      return scissorOn == o.scissorOn && (!scissorOn || SameBox(scissorBox, o.scissorBox));
    default: return false;
  }
}

void gxtkFrameRecording::Begin(const gxtkFrameStart& start) {
  start_ = start;
  // The index refers to operations and vertices by position, and both lists are emptied next.
  index_.Invalidate();
  ops_.clear();
  vertices_.clear();
  scrollArea_ = gxtkRect();
  scrollBy_ = 0;
}

void gxtkFrameRecording::AddBatch(int primitiveType, gxtkSurface* surface, uint64_t surfaceVersion,
                                  const gxtkVertex* vertices, int count) {
  gxtkFrameOp op;
  op.kind = gxtkFrameOp::kBatch;
  op.primitiveType = primitiveType;
  // Taken before the vertices are appended: after batches of 4 and 80 vertices, the next starts at
  // 84.
  op.firstVertex = static_cast<int>(vertices_.size());
  op.vertexCount = count;
  op.surface = surface;
  op.surfaceVersion = surfaceVersion;
  ops_.push_back(op);
  if (count > 0) vertices_.insert(vertices_.end(), vertices, vertices + count);
}

void gxtkFrameRecording::AddClear(float r, float g, float b) {
  gxtkFrameOp op;
  op.kind = gxtkFrameOp::kClear;
  op.r = r;
  op.g = g;
  op.b = b;
  ops_.push_back(op);
}

void gxtkFrameRecording::AddBlend(int mode) {
  gxtkFrameOp op;
  op.kind = gxtkFrameOp::kBlend;
  op.blendMode = mode;
  ops_.push_back(op);
}

void gxtkFrameRecording::AddScissor(bool on, const int box[4]) {
  gxtkFrameOp op;
  op.kind = gxtkFrameOp::kScissor;
  op.scissorOn = on;
  for (int i = 0; i < 4; ++i) op.scissorBox[i] = box[i];
  ops_.push_back(op);
}

// A batch counts even with no vertices.
bool gxtkFrameRecording::Draws() const {
  for (const gxtkFrameOp& op : ops_)
    if (op.kind == gxtkFrameOp::kBatch || op.kind == gxtkFrameOp::kClear) return true;
  return false;
}

void gxtkFrameRecording::Release() {
  // Swapping with an empty temporary gives up the capacity, which clear() would keep.
  std::vector<gxtkFrameOp>().swap(ops_);
  std::vector<gxtkVertex>().swap(vertices_);
}

bool gxtkFrameRecording::SameAs(const gxtkFrameRecording& other) const {
  // Equal sizes keep the loop and the memcmp below within both recordings.
  if (!(start_ == other.start_) || ops_.size() != other.ops_.size() ||
      vertices_.size() != other.vertices_.size()) {
    return false;
  }
  for (size_t i = 0; i < ops_.size(); ++i) {
    if (!(ops_[i] == other.ops_[i])) return false;
  }
  // Byte equality: the same vertices give the same pixels (a -0 against a 0
  // only costs a replay).
  return vertices_.empty() || std::memcmp(vertices_.data(), other.vertices_.data(),
                                          vertices_.size() * sizeof(gxtkVertex)) == 0;
}
