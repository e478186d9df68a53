#include "graphics/gxtk_graphics.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "graphics/frame_damage.h"
#include "graphics/frame_recording.h"
#include "graphics/frame_scroll.h"
#include "graphics/graphics_context.h"
#include "graphics/gxtk_surface.h"
#include "graphics/retained_screen.h"

gxtkGraphics* graphicsDevice = nullptr;

gxtkGraphics::gxtkGraphics() {
  for (int q = 0; q < kMaxQuads; ++q) {
    uint16_t* index = quadIndices + q * 6;
    const uint16_t first = static_cast<uint16_t>(q * 4);
    index[0] = first;
    index[1] = first + 1;
    index[2] = first + 2;
    index[3] = first;
    index[4] = first + 2;
    index[5] = first + 3;
  }
  ReadWindowSize();
}

gxtkGraphics::~gxtkGraphics() = default;

void gxtkGraphics::ReadWindowSize() {
  GLFWwindow* window = glfwGetCurrentContext();
  if (window) {
    int windowWidth = 0, windowHeight = 0;
    glfwGetWindowSize(window, &windowWidth, &windowHeight);
    width = windowWidth / windowZoom;
    height = windowHeight / windowZoom;
  } else {
    width = 0;
    height = 0;
  }
}

void gxtkGraphics::SetWindowZoom(int zoom) {
  windowZoom = zoom < 1 ? 1 : zoom;
  InvalidateFrame();
  if (!recording) ReadWindowSize();
}

int gxtkGraphics::PixelScale() const {
  if (width <= 0 || height <= 0 || framebufferWidth % width != 0 ||
      framebufferHeight % height != 0) {
    return 0;
  }
  const int scale = framebufferWidth / width;
  return scale == framebufferHeight / height ? scale : 0;
}

void gxtkGraphics::FramebufferBox(const int box[4], int out[4]) const {
  if ((framebufferWidth == width && framebufferHeight == height) || width <= 0 || height <= 0) {
    std::copy(box, box + 4, out);
    return;
  }
  // The projection spreads the screen over the whole framebuffer.
  auto x = [&](long long v) { return static_cast<int>(v * framebufferWidth / width); };
  auto y = [&](long long v) { return static_cast<int>(v * framebufferHeight / height); };
  out[0] = x(box[0]);
  out[1] = y(box[1]);
  out[2] = x(static_cast<long long>(box[0]) + box[2]) - out[0];
  out[3] = y(static_cast<long long>(box[1]) + box[3]) - out[1];
}

int gxtkGraphics::Width() { return width; }

int gxtkGraphics::Height() { return height; }

int gxtkGraphics::DeviceFrameBegin() {
  GLFWwindow* window = glfwGetCurrentContext();
  if (!skipUnchanged || !sizeKnown || window != sizeWindow) {
    ReadWindowSize();
    framebufferWidth = 0;
    framebufferHeight = 0;
    if (window) glfwGetFramebufferSize(window, &framebufferWidth, &framebufferHeight);
    sizeKnown = true;
    sizeWindow = window;
    if (window && (window != buffersWindow || framebufferWidth != buffersWidth ||
                   framebufferHeight != buffersHeight)) {
      // Mesa's software rasteriser gives a window's GL buffers a new size
      // only when they are swapped: once before drawing at a new size.
      glfwSwapBuffers(window);
      buffersWindow = window;
      buffersWidth = framebufferWidth;
      buffersHeight = framebufferHeight;
    }
  }
  vertexCount = 0;
  frameUnchanged = false;
  framePresented = false;
  keepPresented = false;
  if (!skipUnchanged) {
    IssueFrameSetup(width, height, framebufferWidth, framebufferHeight);
    return 1;
  }
  gxtkFrameStart start;
  start.context = window;
  start.generation = graphicsGeneration;
  start.width = width;
  start.height = height;
  start.framebufferWidth = framebufferWidth;
  start.framebufferHeight = framebufferHeight;
  start.scissorOn = scissorOn;
  std::copy(scissorBox, scissorBox + 4, start.scissorBox);
  current->Begin(start);
  recording = true;
  return 1;
}

void gxtkGraphics::IssueFrameSetup(int w, int h, int fbWidth, int fbHeight) {
  glViewport(0, 0, fbWidth, fbHeight);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, w, h, 0, -1, 1);
  // Points and lines as wide as a pixel of the screen (wider when zoomed).
  const float pixel = w > 0 ? std::max(1.0f, static_cast<float>(fbWidth) / w) : 1.0f;
  glPointSize(pixel);
  glLineWidth(pixel);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  const char* base = reinterpret_cast<const char*>(vertices);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, sizeof(gxtkVertex), base + offsetof(gxtkVertex, x));
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, sizeof(gxtkVertex), base + offsetof(gxtkVertex, u));
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(gxtkVertex), base + offsetof(gxtkVertex, colour));

  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
}

void gxtkGraphics::DeviceFrameEnd() {
  if (vertexCount > 0) Flush();
  if (recording) {
    recording = false;
    const bool kept = keepPresented && !current->Draws();
    keepPresented = false;
    if (kept || (referenceValid && current->SameAs(*presented))) {
      frameUnchanged = true;
      return;
    }
    DrawChangedFrame();
    std::swap(current, presented);
    referenceValid = true;
  }
  if (retained && retained->bound()) {
    const std::vector<gxtkRect>* parts = nullptr;
    if (presentParts) {
      // Drawn in parts only at a whole pixel scale (DrawChangedFrame).
      const int s = PixelScale();
      presentRects.clear();
      for (const gxtkRect& r : damageRects) presentRects.push_back(r.Scaled(s));
      if (!movedRect.Empty()) presentRects.push_back(movedRect.Scaled(s));
      parts = &presentRects;
    }
    framePresented = retained->Present(parts);
    presentParts = false;
    IssueScissor(scissorOn, scissorBox);
  }
}

bool gxtkGraphics::KeepPresentedFrame() {
  if (!recording || !referenceValid || vertexCount > 0 || current->Draws() ||
      !(current->start() == presented->start())) {
    return false;
  }
  keepPresented = true;
  ++keptFrameCount;
  return true;
}

bool gxtkGraphics::BindRetained(bool& kept) {
  kept = false;
  if (!retained) retained.reset(new gxtkRetainedScreen());
  return retained->Bind(framebufferWidth, framebufferHeight, kept);
}

void gxtkGraphics::AllowRetainedScreens(bool backBuffer, bool framebufferObject, bool blits) {
  if (!retained) retained.reset(new gxtkRetainedScreen());
  retained->Allow(backBuffer, framebufferObject, blits);
  referenceValid = false;
}

void gxtkGraphics::DrawChangedFrame() {
  bool kept = false;
  const bool drawRetained = BindRetained(kept);
  // Damage is found in screen pixels, which must be whole blocks of
  // framebuffer pixels.
  bool partial = drawRetained && kept && referenceValid && current->start() == presented->start() &&
                 PixelScale() > 0;
  gxtkRect moved;
  if (partial) {
    if (!presented->index().built()) presented->index().Build(*presented);
    current->index().Build(*current);
    if (!damage) damage.reset(new gxtkFrameDamage());
    moved = MoveScrolledPixels();
    partial = damage->Find(*presented, presented->index(), *current, current->index(), damageRects,
                           moved);
  }
  presentParts = partial;
  movedRect = partial ? moved : gxtkRect();
  if (partial) {
    ++partialFrameCount;
    ReplayParts(*current, damageRects);
  } else {
    Replay(*current);
  }
}

gxtkRect gxtkGraphics::MoveScrolledPixels() {
  const gxtkRect& area = current->scrollArea();
  const int dy = current->scrollBy();
  if (area.Empty() || dy == 0 ||
      !ScrollRepeatsPixels(*presented, presented->index(), *current, current->index(), area, dy)) {
    return gxtkRect();
  }
  const int s = PixelScale();
  if (!retained->Move(area.Scaled(s), dy * s)) return gxtkRect();
  ++scrolledFrameCount;
  return area;
}

void gxtkGraphics::HintScroll(int x, int y, int w, int h, int dy) {
  if (recording) current->SetScroll({x, y, x + w, y + h}, dy);
}

void gxtkGraphics::ReleaseGraphics() {}

void gxtkGraphics::SetSkipUnchangedFrames(bool skip) {
  if (skip == skipUnchanged) return;
  if (recording) StopRecording();
  skipUnchanged = skip;
  referenceValid = false;
  if (skip) {
    if (!current) current.reset(new gxtkFrameRecording());
    if (!presented) presented.reset(new gxtkFrameRecording());
  } else {
    current.reset();
    presented.reset();
    std::vector<gxtkVertex>().swap(setAside);
  }
}

void gxtkGraphics::InvalidateFrame() {
  referenceValid = false;
  sizeKnown = false;
}

void gxtkGraphics::SurfaceChanging() {
  if (recording) StopRecording();
}

void gxtkGraphics::StopRecording() {
  recording = false;
  referenceValid = false;
  // The replay draws from the vertex buffer; a pending batch waits aside.
  const int pending = vertexCount;
  if (pending > 0) setAside.assign(vertices, vertices + pending);
  bool kept = false;
  BindRetained(kept);
  Replay(*current);
  if (pending > 0) std::memcpy(vertices, setAside.data(), pending * sizeof(gxtkVertex));
}

void gxtkGraphics::Replay(const gxtkFrameRecording& frame) {
  const gxtkFrameStart& start = frame.start();
  IssueFrameSetup(start.width, start.height, start.framebufferWidth, start.framebufferHeight);
  const gxtkVertex* recorded = frame.vertices();
  for (const gxtkFrameOp& op : frame.ops()) {
    switch (op.kind) {
      case gxtkFrameOp::kBatch:
        if (op.vertexCount > 0) {
          std::memcpy(vertices, recorded + op.firstVertex, op.vertexCount * sizeof(gxtkVertex));
        }
        IssueBatch(op.primitiveType, op.surface, op.vertexCount);
        break;
      case gxtkFrameOp::kClear: IssueClear(op.r, op.g, op.b); break;
      case gxtkFrameOp::kBlend: IssueBlend(op.blendMode); break;
      case gxtkFrameOp::kScissor: IssueScissor(op.scissorOn, op.scissorBox); break;
      default: break;
    }
  }
}

void gxtkGraphics::ReplayParts(const gxtkFrameRecording& frame,
                               const std::vector<gxtkRect>& rects) {
  const gxtkFrameStart& start = frame.start();
  IssueFrameSetup(start.width, start.height, start.framebufferWidth, start.framebufferHeight);
  const gxtkVertex* recorded = frame.vertices();
  const std::vector<gxtkFrameOp>& ops = frame.ops();
  const std::vector<gxtkFramePrimitive>& primitives = frame.index().primitives();
  for (const gxtkRect& part : rects) {
    IssuePartScissor(part, start.scissorOn, start.scissorBox);
    int blend = BlendNormal;  // as the frame set-up leaves it
    size_t p = 0;
    for (size_t o = 0; o < ops.size(); ++o) {
      const gxtkFrameOp& op = ops[o];
      switch (op.kind) {
        case gxtkFrameOp::kBatch: {
          // Only the primitives that may touch the part, in their order.
          int count = 0;
          for (; p < primitives.size() && primitives[p].op == static_cast<int>(o); ++p) {
            const gxtkFramePrimitive& primitive = primitives[p];
            if (!primitive.area.Intersects(part)) continue;
            std::memcpy(vertices + count, recorded + primitive.firstVertex,
                        primitive.vertexCount * sizeof(gxtkVertex));
            count += primitive.vertexCount;
          }
          if (count > 0) IssueBatch(op.primitiveType, op.surface, count);
          break;
        }
        case gxtkFrameOp::kClear:
          if (p < primitives.size() && primitives[p].op == static_cast<int>(o)) ++p;
          IssuePartClear(part, op.r, op.g, op.b, blend);
          break;
        case gxtkFrameOp::kBlend:
          blend = op.blendMode;
          IssueBlend(blend);
          break;
        case gxtkFrameOp::kScissor: IssuePartScissor(part, op.scissorOn, op.scissorBox); break;
        default: break;
      }
    }
  }
  // The scissor test as the whole frame leaves it.
  IssueScissor(scissorOn, scissorBox);
}

void gxtkGraphics::IssuePartScissor(const gxtkRect& part, bool on, const int box[4]) {
  // The part in GL window coordinates, cut to the frame's own box.
  int x0 = part.x0, x1 = part.x1;
  int y0 = height - part.y1, y1 = height - part.y0;
  if (on) {
    x0 = std::max(x0, box[0]);
    x1 = std::min(x1, box[0] + box[2]);
    y0 = std::max(y0, box[1]);
    y1 = std::min(y1, box[1] + box[3]);
  }
  const int logical[4] = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  int pixels[4];
  FramebufferBox(logical, pixels);
  glEnable(GL_SCISSOR_TEST);
  glScissor(pixels[0], pixels[1], pixels[2], pixels[3]);
}

void gxtkGraphics::Flush() {
  if (recording) {
    current->AddBatch(primitiveType, boundSurface, boundSurface ? boundSurface->version : 0,
                      vertices, vertexCount);
    vertexCount = 0;
    if (current->Full()) StopRecording();
    return;
  }
  IssueBatch(primitiveType, boundSurface, vertexCount);
  vertexCount = 0;
}

void gxtkGraphics::IssueBatch(int kind, gxtkSurface* surface, int count) {
  if (surface) {
    glEnable(GL_TEXTURE_2D);
    surface->Bind();
  }
  if (kind == kPoints) {
    glDrawArrays(GL_POINTS, 0, count);
    ++drawCallCount;
  } else if (kind == kLines) {
    glDrawArrays(GL_LINES, 0, count);
    ++drawCallCount;
  } else if (kind == kTriangles) {
    glDrawArrays(GL_TRIANGLES, 0, count);
    ++drawCallCount;
  } else if (kind == kQuads) {
    glDrawElements(GL_TRIANGLES, count / 4 * 6, GL_UNSIGNED_SHORT, quadIndices);
    ++drawCallCount;
  } else if (kind >= 5) {
    for (int start = 0; start < count; start += kind) {
      glDrawArrays(GL_TRIANGLE_FAN, start, kind);
      ++drawCallCount;
    }
  }
  if (surface) glDisable(GL_TEXTURE_2D);
}

gxtkVertex* gxtkGraphics::Reserve(int kind, gxtkSurface* surface, int count) {
  if (primitiveType != kind || boundSurface != surface || vertexCount + count > kMaxVertices) {
    if (vertexCount > 0) Flush();
    primitiveType = kind;
    boundSurface = surface;
  }
  gxtkVertex* first = vertices + vertexCount;
  vertexCount += count;
  return first;
}

void gxtkGraphics::Put(gxtkVertex* vertex, float x, float y, float u, float v) const {
  if (transformed) {
    vertex->x = ix * x + jx * y + tx;
    vertex->y = iy * x + jy * y + ty;
  } else {
    vertex->x = x;
    vertex->y = y;
  }
  vertex->u = u;
  vertex->v = v;
  vertex->colour = packedColour;
}

void gxtkGraphics::UpdatePackedColour() {
  const uint32_t r = static_cast<uint32_t>(static_cast<int>(colourR * alpha)) & 255;
  const uint32_t g = static_cast<uint32_t>(static_cast<int>(colourG * alpha)) & 255;
  const uint32_t b = static_cast<uint32_t>(static_cast<int>(colourB * alpha)) & 255;
  const uint32_t a = static_cast<uint32_t>(static_cast<int>(255 * alpha)) & 255;
  packedColour = r | g << 8 | b << 16 | a << 24;
}

void gxtkGraphics::Clear(float r, float g, float b) {
  vertexCount = 0;
  if (recording) {
    current->AddClear(r, g, b);
    if (current->Full()) StopRecording();
  } else {
    IssueClear(r, g, b);
  }
}

void gxtkGraphics::IssueClear(float r, float g, float b) {
  glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

namespace {

// A clear colour channel (0 to 255) as the colour buffer stores it: the
// nearest of its 256 levels.
uint32_t ClearLevel(float channel) {
  const float f = channel / 255.0f;
  if (!(f > 0)) return 0;
  if (f >= 1) return 255;
  return static_cast<uint32_t>(std::lrint(f * 255.0f));
}

}  // namespace

// Software rasterisers clear a scissored box by drawing it with shaders and
// state of their own, swapped in and out for every part; an opaque
// rectangle in the normal blend gives its pixels the same levels (alpha 1
// keeps nothing of what was there) with the state the frame draws with
// anyway. The scissor box in effect cuts it as it would cut the clear.
void gxtkGraphics::IssuePartClear(const gxtkRect& part, float r, float g, float b, int blend) {
  const uint32_t colour = ClearLevel(r) | ClearLevel(g) << 8 | ClearLevel(b) << 16 | 255u << 24;
  const float x0 = static_cast<float>(part.x0), y0 = static_cast<float>(part.y0);
  const float x1 = static_cast<float>(part.x1), y1 = static_cast<float>(part.y1);
  vertices[0] = {x0, y0, 0, 0, colour};
  vertices[1] = {x1, y0, 0, 0, colour};
  vertices[2] = {x1, y1, 0, 0, colour};
  vertices[3] = {x0, y1, 0, 0, colour};
  if (blend != BlendNormal) IssueBlend(BlendNormal);
  IssueBatch(kQuads, nullptr, 4);
  if (blend != BlendNormal) IssueBlend(blend);
}

void gxtkGraphics::SetAlpha(float a) {
  alpha = a;
  UpdatePackedColour();
}

void gxtkGraphics::SetColor(float r, float g, float b) {
  colourR = r;
  colourG = g;
  colourB = b;
  UpdatePackedColour();
}

void gxtkGraphics::SetBlend(int mode) {
  if (vertexCount > 0) Flush();
  if (recording) {
    current->AddBlend(mode);
    if (current->Full()) StopRecording();
  } else {
    IssueBlend(mode);
  }
}

void gxtkGraphics::IssueBlend(int mode) {
  if (mode == 1) {
    glBlendFunc(GL_ONE, GL_ONE);
  } else {
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
}

void gxtkGraphics::SetScissor(int x, int y, int w, int h) {
  if (vertexCount > 0) Flush();
  scissorOn = !(x == 0 && y == 0 && w == Width() && h == Height());
  if (scissorOn) {
    scissorBox[0] = x;
    scissorBox[1] = Height() - y - h;
    scissorBox[2] = w;
    scissorBox[3] = h;
  }
  if (recording) {
    current->AddScissor(scissorOn, scissorBox);
    if (current->Full()) StopRecording();
  } else {
    IssueScissor(scissorOn, scissorBox);
  }
}

void gxtkGraphics::IssueScissor(bool on, const int box[4]) {
  if (on) {
    int pixels[4];
    FramebufferBox(box, pixels);
    glEnable(GL_SCISSOR_TEST);
    glScissor(pixels[0], pixels[1], pixels[2], pixels[3]);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
}

void gxtkGraphics::SetMatrix(float ix_, float iy_, float jx_, float jy_, float tx_, float ty_) {
  ix = ix_;
  iy = iy_;
  jx = jx_;
  jy = jy_;
  tx = tx_;
  ty = ty_;
  transformed = !(ix == 1 && iy == 0 && jx == 0 && jy == 1 && tx == 0 && ty == 0);
}

void gxtkGraphics::DrawPoint(float x, float y) {
  gxtkVertex* v = Reserve(kPoints, nullptr, 1);
  Put(v, x, y, 0, 0);
  v->x += 0.5f;
  v->y += 0.5f;
}

void gxtkGraphics::DrawRect(float x, float y, float w, float h) {
  gxtkVertex* v = Reserve(kQuads, nullptr, 4);
  Put(v, x, y, 0, 0);
  Put(v + 1, x + w, y, 0, 0);
  Put(v + 2, x + w, y + h, 0, 0);
  Put(v + 3, x, y + h, 0, 0);
}

void gxtkGraphics::DrawLine(float x1, float y1, float x2, float y2) {
  gxtkVertex* v = Reserve(kLines, nullptr, 2);
  Put(v, x1, y1, 0, 0);
  Put(v + 1, x2, y2, 0, 0);
  for (int i = 0; i < 2; ++i) {
    v[i].x += 0.5f;
    v[i].y += 0.5f;
  }
}

void gxtkGraphics::DrawOval(float x, float y, float w, float h) {
  const float xr = w * 0.5f;
  const float yr = h * 0.5f;
  int n;
  if (transformed) {
    const float dx = std::sqrt(ix * xr * (ix * xr) + iy * xr * (iy * xr));
    const float dy = std::sqrt(jx * yr * (jx * yr) + jy * yr * (jy * yr));
    n = static_cast<int>(dx + dy);
  } else {
    n = static_cast<int>(std::fabs(static_cast<double>(xr)) + std::fabs(static_cast<double>(yr)));
  }
  if (n < 12) {
    n = 12;
  } else if (n > kMaxVertices) {
    n = kMaxVertices;
  } else {
    n &= ~3;
  }
  const float x0 = x + xr;
  const float y0 = y + yr;
  gxtkVertex* v = Reserve(n, nullptr, n);
  for (int i = 0; i < n; ++i) {
    const float theta = static_cast<float>(i) * 6.2831855f / static_cast<float>(n);
    Put(v + i, x0 + std::cos(theta) * xr, y0 - std::sin(theta) * yr, 0, 0);
  }
}

void gxtkGraphics::DrawPolygon(const std::vector<float>& coords) {
  const size_t n = coords.size() / 2;
  if (n < 1 || n > static_cast<size_t>(kMaxVertices)) return;
  const int count = static_cast<int>(n);
  gxtkVertex* v = Reserve(count, nullptr, count);
  for (int i = 0; i < count; ++i) Put(v + i, coords[2 * i], coords[2 * i + 1], 0, 0);
}

namespace {

// Texture coordinates come from the surface's scales, which its first Bind
// in this GL context sets; a surface made before the window existed (or in an
// older context) gets them before its vertices are written.
void PrepareSurface(gxtkSurface* surface) {
  if (surface->generation != graphicsGeneration) surface->Bind();
}

// Sums integer source coordinates without overflow before they become floats.
float SumAsFloat(int a, int b) {
  return static_cast<float>(static_cast<long long>(a) + static_cast<long long>(b));
}

}  // namespace

void gxtkGraphics::DrawTexturedPolygon(const std::vector<float>& coords, gxtkSurface* surface,
                                       int srcX, int srcY) {
  const size_t n = coords.size() / 4;
  if (n < 1 || n > static_cast<size_t>(kMaxVertices)) return;
  PrepareSurface(surface);
  const int count = static_cast<int>(n);
  gxtkVertex* v = Reserve(count, surface, count);
  for (int i = 0; i < count; ++i) {
    const float* c = coords.data() + 4 * i;
    Put(v + i, c[0], c[1], (c[2] + srcX) * surface->uScale, (c[3] + srcY) * surface->vScale);
  }
}

void gxtkGraphics::BlitSurface(gxtkSurface* surface, float x, float y) {
  PrepareSurface(surface);
  const float w = static_cast<float>(surface->width);
  const float h = static_cast<float>(surface->height);
  const float u = w * surface->uScale;
  const float v = h * surface->vScale;
  gxtkVertex* q = Reserve(kQuads, surface, 4);
  Put(q, x, y, 0, 0);
  Put(q + 1, x + w, y, u, 0);
  Put(q + 2, x + w, y + h, u, v);
  Put(q + 3, x, y + h, 0, v);
}

void gxtkGraphics::BlitSurfaceRegion(gxtkSurface* surface, float x, float y, int srcX, int srcY,
                                     int srcWidth, int srcHeight) {
  PrepareSurface(surface);
  const float u0 = static_cast<float>(srcX) * surface->uScale;
  const float v0 = static_cast<float>(srcY) * surface->vScale;
  const float u1 = SumAsFloat(srcX, srcWidth) * surface->uScale;
  const float v1 = SumAsFloat(srcY, srcHeight) * surface->vScale;
  const float w = static_cast<float>(srcWidth);
  const float h = static_cast<float>(srcHeight);
  gxtkVertex* q = Reserve(kQuads, surface, 4);
  Put(q, x, y, u0, v0);
  Put(q + 1, x + w, y, u1, v0);
  Put(q + 2, x + w, y + h, u1, v1);
  Put(q + 3, x, y + h, u0, v1);
}
