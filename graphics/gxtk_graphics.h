// The render device: the only code that issues OpenGL drawing calls.
// Fixed-function OpenGL 1.x, orthographic projection in window pixels,
// CPU-transformed vertices batched by kind and texture into one 1024-vertex
// interleaved buffer. Main thread only, between DeviceFrameBegin and
// DeviceFrameEnd. The window is the one whose context is current.
//
// The application never calls the device itself: the functions of
// graphics_context.h, image.h and font.h reach it through activeRenderer.
// Surfaces (textures with their pixel copy) are in gxtk_surface.h.
//
// Keeping the screen (off unless switched on; the shell's main loop
// switches it on): frames are then drawn into a screen kept from one frame to
// the next (retained_screen.h: the never-swapped back buffer, or a
// framebuffer object) and put on the window at DeviceFrameEnd. While that
// screen still holds the last frame presented (ScreenKept), the application
// may draw only what changed, each part under SetScissor, and move pixels
// that moved (MoveArea). The device presents the box around all it drew and
// moved; a frame that draws nothing leaves the window as it is
// (FrameUnchanged) and wants no swap. InvalidateFrame (window exposed,
// resized) makes the next frame start from nothing kept. Without a kept
// screen every frame is drawn whole into the back buffer.
//
// The window and framebuffer sizes are read from GLFW at every frame while
// not keeping; while keeping they are read again only after InvalidateFrame
// or when another window's context is current (each reading is a round
// trip to the X server).
//
// Zoom: the window may show every pixel of the screen the application draws
// as a z x z block (SetWindowZoom, set by the shell's window code). Width()
// and Height() are then the window's size divided by z, so the application
// draws exactly as at 1x; the projection spreads that screen over the whole
// framebuffer, and whatever the device puts in framebuffer pixels (scissor
// boxes, redrawn parts, the copy to the window, pixel read-back) is scaled
// in one place (FramebufferBox). Filled primitives with whole-pixel corners
// (rectangles, glyphs, images: all the tracker draws) and points come out
// as exact blocks; lines are drawn z pixels wide.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/object.h"
#include "runtime/text.h"

class gxtkSurface;
class gxtkRetainedScreen;

// One entry of the interleaved vertex array: position, texture coordinate and
// the colour as bytes R, G, B, A (premultiplied by alpha).
struct gxtkVertex {
  float x, y, u, v;
  uint32_t colour;
};
static_assert(sizeof(gxtkVertex) == 20, "the vertex arrays use a stride of 20 bytes");

class gxtkGraphics : public Object {
 public:
  static constexpr int kMaxVertices = 1024;
  static constexpr int kMaxQuads = kMaxVertices / 4;

  // Primitive kinds; any value >= 5 is a polygon of exactly that many vertices.
  static constexpr int kPoints = 1;
  static constexpr int kLines = 2;
  static constexpr int kTriangles = 3;
  static constexpr int kQuads = 4;

  gxtkGraphics();
  ~gxtkGraphics() override;

  // The screen the application draws on: the window's size over the zoom.
  virtual int Width();
  virtual int Height();
  virtual int DeviceFrameBegin();
  virtual void DeviceFrameEnd();
  virtual void ReleaseGraphics();
  virtual gxtkSurface* SurfaceFromFile(const String& path);
  virtual gxtkSurface* BlankSurface(int width, int height);
  virtual bool LoadSurfaceInto(gxtkSurface* surface, const String& path);
  virtual void Clear(float r, float g, float b);
  virtual void SetAlpha(float alpha);
  virtual void SetColor(float r, float g, float b);
  virtual void SetBlend(int mode);
  virtual void SetScissor(int x, int y, int width, int height);
  virtual void SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty);
  virtual void DrawPoint(float x, float y);
  virtual void DrawRect(float x, float y, float width, float height);
  virtual void DrawLine(float x1, float y1, float x2, float y2);
  virtual void DrawOval(float x, float y, float width, float height);
  virtual void DrawPolygon(const std::vector<float>& vertices);
  virtual void DrawTexturedPolygon(const std::vector<float>& vertices, gxtkSurface* surface,
                                   int srcX, int srcY);
  virtual void BlitSurface(gxtkSurface* surface, float x, float y);
  virtual void BlitSurfaceRegion(gxtkSurface* surface, float x, float y, int srcX, int srcY,
                                 int srcWidth, int srcHeight);
  // pixels[offset + row * pitch + col] = 0xAARRGGBB of window pixel (x + col, y + row).
  // Entries that would fall outside the array are not written.
  virtual void ReadPixels(std::vector<int>& pixels, int x, int y, int width, int height, int offset,
                          int pitch);
  // Only for RGBA surfaces; the part of the rectangle outside the surface and
  // entries outside the array are left out.
  virtual void WritePixels(gxtkSurface* surface, const std::vector<int>& pixels, int x, int y,
                           int width, int height, int offset, int pitch);

  void Flush();

  // Window pixels per screen pixel, 1..; the next frame is drawn whole.
  void SetWindowZoom(int zoom);
  int WindowZoom() const { return windowZoom; }

  // See the top of this file; switching it either way starts from nothing kept.
  void SetKeepScreen(bool keep);
  // Inside a frame: the kept screen holds what the last frame presented, at
  // this size and zoom, so drawing only the parts that changed gives the
  // whole picture. False when nothing is kept.
  bool ScreenKept() const { return screenKept; }
  // Inside a frame with the screen kept: the box (screen pixels) takes the
  // kept pixels dy rows below it, in one copy. False when it cannot.
  bool MoveArea(int x, int y, int width, int height, int dy);
  // True after a DeviceFrameEnd of a frame that drew nothing while the
  // window still shows the last frame: no swap is wanted.
  bool FrameUnchanged() const { return frameUnchanged; }
  // True after a DeviceFrameEnd that put the frame on the window itself
  // (the back buffer is kept and its changed box copied): no swap is wanted.
  bool FramePresented() const { return framePresented; }
  // Tests: keep the screen only in the kinds of retained_screen.h allowed
  // here (and moved pixels copied without blits when blits is false).
  void AllowRetainedScreens(bool backBuffer, bool framebufferObject, bool blits = true);
  // The window's contents were lost or its size changed: nothing is kept.
  void InvalidateFrame();

  // OpenGL draw calls issued since construction; tests and the benchmark read it.
  long drawCallCount = 0;

  // What is waiting in the batch, for tests and tools.
  int PendingVertexCount() const { return vertexCount; }
  int PendingPrimitiveType() const { return primitiveType; }
  gxtkSurface* PendingSurface() const { return boundSurface; }
  const gxtkVertex& PendingVertex(int index) const { return vertices[index]; }
  uint32_t PackedColour() const { return packedColour; }
  bool IsTransformed() const { return transformed; }
  const uint16_t* QuadIndices() const { return quadIndices; }

 private:
  // Room for count vertices of kind with texture surface; flushes the batch
  // first when they cannot join it.
  gxtkVertex* Reserve(int kind, gxtkSurface* surface, int count);
  void Put(gxtkVertex* vertex, float x, float y, float u, float v) const;
  void UpdatePackedColour();
  void ReadWindowSize();

  // The frame set-up of DeviceFrameBegin with the blend and scissor set
  // since, issued before the frame's first GL work.
  void Prepare();
  void IssueFrameSetup();
  void IssueBlend();
  void IssueBatch(int kind, gxtkSurface* surface, int count);
  void IssueScissor(bool on, const int box[4]);
  // A box of the application's screen in GL window coordinates (origin
  // bottom-left) as framebuffer pixels: {x, y, width, height}.
  void FramebufferBox(const int box[4], int out[4]) const;
  // The whole number of framebuffer pixels per screen pixel in both
  // directions, or 0 when the framebuffer is no such multiple of the screen.
  int PixelScale() const;
  // Takes in a box (screen pixels, top-left origin) drawn or moved in this frame.
  void Touch(int x0, int y0, int x1, int y1);
  // Takes in the scissor box in effect, or the whole screen.
  void TouchScissor();

  int width = 0, height = 0;
  int windowZoom = 1;
  uint32_t packedColour = 0;
  float colourR = 0, colourG = 0, colourB = 0;
  float alpha = 0;
  float ix = 1, iy = 0, jx = 0, jy = 1, tx = 0, ty = 0;
  bool transformed = false;
  gxtkVertex vertices[kMaxVertices];
  uint16_t quadIndices[kMaxQuads * 6];
  int primitiveType = 0;
  int vertexCount = 0;
  gxtkSurface* boundSurface = nullptr;

  // The scissor test as last set (GL window coordinates), for the frame start.
  bool scissorOn = false;
  int scissorBox[4] = {};

  bool keepScreen = false;
  bool prepared = false;  // the frame's GL state is set up
  int blendMode = 0;
  bool screenKept = false;      // in this frame: the kept screen holds the last one
  bool presentedValid = false;  // the kept screen or window holds the last frame
  bool frameUnchanged = false;
  bool framePresented = false;
  int framebufferWidth = 0, framebufferHeight = 0;
  std::unique_ptr<gxtkRetainedScreen> retained;
  // What this frame drew or moved, screen pixels, top-left origin.
  int touched[4] = {0, 0, 0, 0};
  bool touchedAny = false;
  // The sizes read last, and the window they were read from (see the top).
  bool sizeKnown = false;
  const void* sizeWindow = nullptr;
  // The window and framebuffer size its GL buffers were last swapped at.
  const void* buffersWindow = nullptr;
  int buffersWidth = 0, buffersHeight = 0;
};

extern gxtkGraphics* graphicsDevice;
