/*
 * Turns drawing calls into batches of transformed, coloured vertices and issues them through
 * OpenGL. A drawing method asks Reserve for room and fills it through Put; Flush then sends the
 * batch when the kind, texture, blend or scissor changes, when the buffer is full, or at the
 * frame's end. GL set-up is put off until Prepare, so blend and scissor calls before it are merely
 * recorded. While the screen is kept, Flush, Clear and MoveArea also widen a touched box, from
 * which DeviceFrameEnd decides whether to present nothing, a part or the whole screen.
 */
#include "graphics/gxtk_graphics.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "graphics/graphics_context.h"
#include "graphics/gxtk_surface.h"
#include "graphics/retained_screen.h"

gxtkGraphics* graphicsDevice = nullptr;

// Fills the index table once: quad q uses vertices 4q to 4q + 3 as two triangles sharing a
// diagonal. Quad 1 gives 4, 5, 6 and 4, 6, 7. The highest index is 1023, well within 16 bits.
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
    // Integer division drops a remainder: a window 1281 wide at zoom 2 gives a screen 640 wide.
    width = windowWidth / windowZoom;
    height = windowHeight / windowZoom;
  } else {
    width = 0;
    height = 0;
  }
}

// A zoom below 1 becomes 1, which also keeps the divisions in ReadWindowSize valid. The size is
// read again at once so that Width and Height are right before the next frame begins.
void gxtkGraphics::SetWindowZoom(int zoom) {
  windowZoom = zoom < 1 ? 1 : zoom;
  InvalidateFrame();
  ReadWindowSize();
}

int gxtkGraphics::PixelScale() const {
  if (width <= 0 || height <= 0 || framebufferWidth % width != 0 ||
      framebufferHeight % height != 0) {
    return 0;
  }
  const int scale = framebufferWidth / width;
  // Both directions must agree: a 1280 x 950 framebuffer for a 640 x 475 screen gives 2, while
  // 1280 x 475 gives 0.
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
  // Both edges are scaled and the size is their difference, so neighbouring boxes meet without a
  // gap. With 3 framebuffer pixels for 2 screen pixels, the boxes 0..1 and 1..2 become 0..1 and
  // 1..3. The long long arithmetic keeps the product from overflowing.
  out[0] = x(box[0]);
  out[1] = y(box[1]);
  out[2] = x(static_cast<long long>(box[0]) + box[2]) - out[0];
  out[3] = y(static_cast<long long>(box[1]) + box[3]) - out[1];
}

int gxtkGraphics::Width() { return width; }

int gxtkGraphics::Height() { return height; }

// Settles the sizes first, because binding the kept screen and PixelScale depend on them, then
// clears the per-frame flags and finds out whether the last picture can be built upon.
int gxtkGraphics::DeviceFrameBegin() {
  GLFWwindow* window = glfwGetCurrentContext();
  if (!keepScreen || !sizeKnown || window != sizeWindow) {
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
  // Vertices left from outside a frame are dropped, not drawn into this one.
  vertexCount = 0;
  frameUnchanged = false;
  framePresented = false;
  touchedAny = false;
  screenKept = false;
  if (keepScreen) {
    if (!retained) retained.reset(new gxtkRetainedScreen());
    bool kept = false;
    const bool bound = retained->Bind(framebufferWidth, framebufferHeight, kept);
    // Parts are drawn in screen pixels, which must be whole blocks of
    // framebuffer pixels.
    screenKept = bound && kept && presentedValid && PixelScale() > 0;
    // Without a bound screen DeviceFrameEnd presents nothing, so a later frame must not take older
    // kept pixels for the latest picture.
    if (!bound) presentedValid = false;
  }
  // A kept frame that draws nothing issues no GL at all.
  blendMode = BlendNormal;
  prepared = false;
  // A frame that is not kept is drawn whole, so there is nothing to gain by delaying the set-up.
  if (!keepScreen) Prepare();
  return 1;
}

// Runs once per frame, before the first GL drawing. It applies the blend mode and scissor as they
// stand now, which covers changes made since the frame began.
void gxtkGraphics::Prepare() {
  if (prepared) return;
  prepared = true;
  IssueFrameSetup();
  IssueBlend();
  IssueScissor(scissorOn, scissorBox);
}

void gxtkGraphics::IssueFrameSetup() {
  glViewport(0, 0, framebufferWidth, framebufferHeight);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Bottom and top are swapped so that y = 0 is the top edge and y grows downward, as in the
  // application's coordinates.
  glOrtho(0, width, height, 0, -1, 1);
  // Points and lines as wide as a pixel of the screen (wider when zoomed).
  const float pixel =
      width > 0 ? std::max(1.0f, static_cast<float>(framebufferWidth) / width) : 1.0f;
  glPointSize(pixel);
  glLineWidth(pixel);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  // The arrays point into this object's own buffer. GL reads them during a draw call, so the
  // buffer can be refilled as soon as that call returns.
  const char* base = reinterpret_cast<const char*>(vertices);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, sizeof(gxtkVertex), base + offsetof(gxtkVertex, x));
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, sizeof(gxtkVertex), base + offsetof(gxtkVertex, u));
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(gxtkVertex), base + offsetof(gxtkVertex, colour));

  glEnable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
}

void gxtkGraphics::DeviceFrameEnd() {
  // Must come before the touchedAny test, since it is Flush that records the area of waiting
  // vertices.
  if (vertexCount > 0) Flush();
  if (!retained || !retained->bound()) return;
  if (!touchedAny && presentedValid) {
    // Nothing drawn: the window still shows the last frame.
    retained->Unbind();
    frameUnchanged = true;
    return;
  }
  if (screenKept) {
    const int s = PixelScale();
    // The touched box goes to framebuffer pixels: {10, 20, 30, 40} at scale 2 becomes {20, 40, 60,
    // 80}. screenKept was granted only with a scale above 0.
    const gxtkRect box{touched[0] * s, touched[1] * s, touched[2] * s, touched[3] * s};
    framePresented = retained->Present(&box);
  } else {
    // Nothing valid was kept at the start of the frame, so the whole screen has to be put up.
    framePresented = retained->Present(nullptr);
  }
  presentedValid = true;
  // Brings GL's scissor test back in line with the recorded one after presenting.
  IssueScissor(scissorOn, scissorBox);
}

// Keeps one box around everything touched, with x1 and y1 exclusive. Parts outside the screen are
// cut off and empty boxes ignored. Boxes 0, 0, 10, 10 and 50, 50, 60, 60 join to 0, 0, 60, 60,
// including the untouched space between them.
void gxtkGraphics::Touch(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width);
  y1 = std::min(y1, height);
  if (x1 <= x0 || y1 <= y0) return;
  if (!touchedAny) {
    touched[0] = x0;
    touched[1] = y0;
    touched[2] = x1;
    touched[3] = y1;
    touchedAny = true;
    return;
  }
  touched[0] = std::min(touched[0], x0);
  touched[1] = std::min(touched[1], y0);
  touched[2] = std::max(touched[2], x1);
  touched[3] = std::max(touched[3], y1);
}

void gxtkGraphics::TouchScissor() {
  if (!scissorOn) {
    Touch(0, 0, width, height);
    return;
  }
  // Undoes the flip made in SetScissor: at height 475, a box stored with bottom 445 and height 20
  // has its top at 10.
  const int top = height - scissorBox[1] - scissorBox[3];
  Touch(scissorBox[0], top, scissorBox[0] + scissorBox[2], top + scissorBox[3]);
}

bool gxtkGraphics::MoveArea(int x, int y, int w, int h, int dy) {
  if (!screenKept || !retained || w <= 0 || h <= 0) return false;
  Prepare();
  // Waiting vertices belong under the move, so they must be on the screen before its pixels are
  // copied.
  if (vertexCount > 0) Flush();
  const int s = PixelScale();
  const bool moved = retained->Move({x * s, y * s, (x + w) * s, (y + h) * s}, dy * s);
  // The copy leaves blending, texturing and the scissor test as it needs them.
  glEnable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  IssueScissor(scissorOn, scissorBox);
  // Moved pixels must be presented too, even if nothing else is drawn in this frame.
  if (moved) Touch(x, y, x + w, y + h);
  return moved;
}

void gxtkGraphics::ReleaseGraphics() {}

void gxtkGraphics::SetKeepScreen(bool keep) {
  if (keep == keepScreen) return;
  // Unbound while the object is still in keeping mode, so that later frames draw straight to the
  // window's buffer.
  if (!keep && retained) retained->Unbind();
  keepScreen = keep;
  presentedValid = false;
  screenKept = false;
}

void gxtkGraphics::AllowRetainedScreens(bool backBuffer, bool framebufferObject, bool blits) {
  if (!retained) retained.reset(new gxtkRetainedScreen());
  retained->Allow(backBuffer, framebufferObject, blits);
  presentedValid = false;
}

// Forces two things on the next frame: a whole redraw and a new reading of the sizes. The frame in
// progress keeps its screenKept value.
void gxtkGraphics::InvalidateFrame() {
  presentedValid = false;
  sizeKnown = false;
}

void gxtkGraphics::Flush() {
  Prepare();
  // Records the scissor box instead of the bounds of the vertices. This covers the whole batch
  // because SetScissor flushes before it changes the box.
  if (keepScreen && vertexCount > 0) TouchScissor();
  IssueBatch(primitiveType, boundSurface, vertexCount);
  vertexCount = 0;
}

// Draws the first count vertices as the given kind. Texturing is on only around a batch that has a
// surface, so plain shapes are not tinted by a texture bound earlier.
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
    // Four vertices need six indices, so two quads (count 8) draw 12.
    glDrawElements(GL_TRIANGLES, count / 4 * 6, GL_UNSIGNED_SHORT, quadIndices);
    ++drawCallCount;
  } else if (kind >= 5) {
    // Fans cannot be joined in one call, so each polygon gets its own: kind 12 with count 36 draws
    // fans starting at 0, 12 and 24.
    for (int start = 0; start < count; start += kind) {
      glDrawArrays(GL_TRIANGLE_FAN, start, kind);
      ++drawCallCount;
    }
  }
  if (surface) glDisable(GL_TEXTURE_2D);
}

// The caller must fill all count vertices before reserving again, because they already count as
// part of the batch. A single request must not exceed kMaxVertices, since flushing can free no
// more than that.
gxtkVertex* gxtkGraphics::Reserve(int kind, gxtkSurface* surface, int count) {
  // A full batch of 256 quads reaches exactly 1024 vertices and still fits; the next quad flushes
  // it.
  if (primitiveType != kind || boundSurface != surface || vertexCount + count > kMaxVertices) {
    if (vertexCount > 0) Flush();
    primitiveType = kind;
    boundSurface = surface;
  }
  gxtkVertex* first = vertices + vertexCount;
  vertexCount += count;
  return first;
}

// Matrix and colour are applied as the vertex is written, so changing either later needs no flush
// and does not affect waiting vertices.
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

// Multiplies the colour by alpha in advance, as the blend functions expect, and cuts off
// fractions. Colour (255, 128, 0) at alpha 0.5 gives bytes 127, 64, 0 and 127, packed as
// 0x7F00407F. It has to run after a change of either colour or alpha.
void gxtkGraphics::UpdatePackedColour() {
  const uint32_t r = static_cast<uint32_t>(static_cast<int>(colourR * alpha)) & 255;
  const uint32_t g = static_cast<uint32_t>(static_cast<int>(colourG * alpha)) & 255;
  const uint32_t b = static_cast<uint32_t>(static_cast<int>(colourB * alpha)) & 255;
  const uint32_t a = static_cast<uint32_t>(static_cast<int>(255 * alpha)) & 255;
  packedColour = r | g << 8 | b << 16 | a << 24;
}

void gxtkGraphics::Clear(float r, float g, float b) {
  // Waiting vertices were added under the scissor now in effect, and the clear covers that same
  // area, so drawing them would be wasted.
  vertexCount = 0;
  // glClear obeys the scissor test, so the recorded scissor must have been issued first.
  Prepare();
  if (keepScreen) TouchScissor();
  glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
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
  // The waiting vertices were added under the old mode and must be drawn with it.
  if (vertexCount > 0) Flush();
  blendMode = mode;
  if (prepared) IssueBlend();
}

// The source factor is GL_ONE in both cases because vertex colours are already multiplied by
// alpha. Any mode other than 1 gives ordinary blending.
void gxtkGraphics::IssueBlend() {
  if (blendMode == 1) {
    glBlendFunc(GL_ONE, GL_ONE);
  } else {
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
}

void gxtkGraphics::SetScissor(int x, int y, int w, int h) {
  // Flushed before the box changes, so that earlier drawing is clipped, and recorded as touched,
  // with the old one.
  if (vertexCount > 0) Flush();
  scissorOn = !(x == 0 && y == 0 && w == Width() && h == Height());
  if (scissorOn) {
    scissorBox[0] = x;
    // GL counts from the bottom edge: at height 475, y = 10 with h = 20 is stored as 445. A
    // full-screen request leaves the old box in place, which is not read while scissorOn is false.
    scissorBox[1] = Height() - y - h;
    scissorBox[2] = w;
    scissorBox[3] = h;
  }
  if (prepared) IssueScissor(scissorOn, scissorBox);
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
  // Lets Put skip the multiplication for the identity. Waiting vertices are already transformed,
  // so no flush is needed.
  transformed = !(ix == 1 && iy == 0 && jx == 0 && jy == 1 && tx == 0 && ty == 0);
}

void gxtkGraphics::DrawPoint(float x, float y) {
  gxtkVertex* v = Reserve(kPoints, nullptr, 1);
  Put(v, x, y, 0, 0);
  // Added after the transform, so the shift to the pixel's centre is half a screen pixel whatever
  // the scale or rotation.
  v->x += 0.5f;
  v->y += 0.5f;
}

void gxtkGraphics::DrawRect(float x, float y, float w, float h) {
  gxtkVertex* v = Reserve(kQuads, nullptr, 4);
  // The corners go around the rectangle from the top left; the index table relies on this order to
  // split it along a diagonal.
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

// Draws a fan whose number of corners grows with the size on screen, so the matrix is included in
// the estimate. Radii 20 and 10 without a transform give 30, rounded down to 28.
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
    // At least 12 corners keep small ovals round and keep the count, used as the kind below, out
    // of the range of the named kinds.
    n = 12;
  } else if (n > kMaxVertices) {
    n = kMaxVertices;
  } else {
    // A multiple of 4 puts a corner at each of the four outermost points of the oval.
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

// The number of vertices serves as the kind: 1 draws a point, 2 a line, 3 a triangle, 4 a quad and
// more a fan. A fan fills convex shapes correctly. An empty list or one above the buffer's size
// draws nothing, and an odd last value is ignored.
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
  // Binding here does not disturb a waiting batch, which binds its own surface when it is issued.
  if (surface->generation != graphicsGeneration) surface->Bind();
}

// Sums integer source coordinates without overflow before they become floats.
float SumAsFloat(int a, int b) {
  return static_cast<float>(static_cast<long long>(a) + static_cast<long long>(b));
}

}  // namespace

// Takes four floats per vertex: position, then source position in texture pixels. The source
// position is shifted by srcX and srcY and scaled to texture coordinates. The vertex count picks
// the kind as in DrawPolygon.
void gxtkGraphics::DrawTexturedPolygon(const std::vector<float>& coords, gxtkSurface* surface,
                                       int srcX, int srcY) {
  const size_t n = coords.size() / 4;
  if (n < 1 || n > static_cast<size_t>(kMaxVertices)) return;
  // Must run before uScale and vScale are read below.
  PrepareSurface(surface);
  const int count = static_cast<int>(n);
  gxtkVertex* v = Reserve(count, surface, count);
  for (int i = 0; i < count; ++i) {
    const float* c = coords.data() + 4 * i;
    Put(v + i, c[0], c[1], (c[2] + srcX) * surface->uScale, (c[3] + srcY) * surface->vScale);
  }
}

// Draws the whole surface at one unit per pixel; enlarging or turning it is left to the matrix in
// Put.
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
  // The far edge is computed from the integer sum, not from u0 plus a width, so regions that share
  // an edge get the same coordinate there.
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
