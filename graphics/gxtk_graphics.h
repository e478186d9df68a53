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
// Skipping unchanged frames (off unless switched on; the shell's main loop
// switches it on): the device then records a frame's GL work instead of
// issuing it, and at DeviceFrameEnd either finds the recording equal to the
// one of the last presented frame and issues nothing (FrameUnchanged(), the
// caller need not swap buffers), or replays it with the very calls the
// immediate path makes. A ReadPixels or a change of a surface in the middle
// of a frame replays what is recorded so far and draws the rest of that
// frame at once; InvalidateFrame (window exposed or resized) makes the next
// frame replay in any case.
//
// While skipping, frames are drawn into a screen that is kept from frame to
// frame (retained_screen.h: the never-swapped back buffer, or a framebuffer
// object) and put on the window at DeviceFrameEnd. As that screen still
// holds the last frame, a changed frame is replayed only inside the
// rectangles where it differs from the last one (frame_damage.h), scissored,
// with the primitives outside them left out; the pixels are those of a full
// replay. Without a kept screen every changed frame is replayed whole into
// the back buffer. Between frames the window's framebuffer is bound.
//
// The window and framebuffer sizes are read from GLFW at every frame while
// drawing at once; while skipping they are read again only after
// InvalidateFrame or when another window's context is current (each reading
// is a round trip to the X server).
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

#include "graphics/frame_damage.h"
#include "runtime/object.h"
#include "runtime/text.h"

class gxtkSurface;
class gxtkFrameRecording;
class gxtkFrameDamage;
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

  // See the top of this file. Switching it either way makes the next frame
  // replay; switching it off inside a frame draws what was recorded at once.
  void SetSkipUnchangedFrames(bool skip);
  bool SkipsUnchangedFrames() const { return skipUnchanged; }
  // True after a DeviceFrameEnd that issued no GL because the frame repeated
  // the last presented one; false again at the next DeviceFrameBegin.
  bool FrameUnchanged() const { return frameUnchanged; }
  // While skipping, at the start of a frame (nothing drawn yet): the
  // application knows that this frame would draw exactly what the last one
  // drew, surfaces included, and draws nothing. True when the window still
  // shows that frame: it is then ended as unchanged without recording or
  // comparing anything. False when the frame must be drawn (nothing kept,
  // the window invalidated, its size or the context changed).
  bool KeepPresentedFrame();
  // True after a DeviceFrameEnd that put the frame on the window itself (the
  // back buffer is kept and its changed parts copied): no swap is wanted.
  bool FramePresented() const { return framePresented; }
  // Changed frames drawn only in their changed parts, and those of them that
  // moved scrolled pixels instead of drawing them; tests read these counts.
  long partialFrameCount = 0;
  long scrolledFrameCount = 0;
  // Frames the application left to KeepPresentedFrame.
  long keptFrameCount = 0;
  // While skipping: the application expects the box (screen pixels) to show
  // what the last frame showed dy pixels lower, as rows of text that moved
  // up. The device checks that this holds pixel for pixel (frame_scroll.h)
  // and then moves those pixels instead of drawing them. Ignored otherwise.
  void HintScroll(int x, int y, int width, int height, int dy);
  // Tests: keep the screen only in the kinds of retained_screen.h allowed
  // here (and moved pixels copied without blits when blits is false); the
  // next frame is drawn whole.
  void AllowRetainedScreens(bool backBuffer, bool framebufferObject, bool blits = true);
  // The window's contents were lost or its size changed: the next frame is
  // replayed even if it repeats the last one.
  void InvalidateFrame();
  // Called by a surface before its pixels or texture change; in the middle
  // of a recorded frame the work recorded so far is issued first, so earlier
  // batches draw what they would have drawn at once.
  void SurfaceChanging();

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

  // The GL calls of the immediate path, shared with the replay.
  void IssueFrameSetup(int width, int height, int framebufferWidth, int framebufferHeight);
  void IssueBatch(int kind, gxtkSurface* surface, int count);
  void IssueClear(float r, float g, float b);
  void IssueBlend(int mode);
  void IssueScissor(bool on, const int box[4]);
  // A box of the application's screen in GL window coordinates (origin
  // bottom-left) as framebuffer pixels: {x, y, width, height}.
  void FramebufferBox(const int box[4], int out[4]) const;
  // The whole number of framebuffer pixels per screen pixel in both
  // directions, or 0 when the framebuffer is no such multiple of the screen.
  int PixelScale() const;
  void Replay(const gxtkFrameRecording& frame);
  // Replays only what falls inside rects, each scissored on its own.
  void ReplayParts(const gxtkFrameRecording& frame, const std::vector<gxtkRect>& rects);
  void IssuePartScissor(const gxtkRect& part, bool on, const int box[4]);
  // A clear inside part, drawn as an opaque rectangle in the normal blend
  // (blend is the mode in effect, put back afterwards).
  void IssuePartClear(const gxtkRect& part, float r, float g, float b, int blend);
  // Draws a changed recorded frame into the retained screen (or, without
  // one, the back buffer): only its changed parts when the screen holds the
  // presented frame.
  void DrawChangedFrame();
  // Moves the pixels of the current frame's scroll hint inside the retained
  // screen when the hint holds; returns the box moved (screen pixels) or an
  // empty one.
  gxtkRect MoveScrolledPixels();
  // Binds the retained screen when there is one; false when there is none.
  bool BindRetained(bool& kept);
  // Issues the recording so far and draws the rest of the frame at once.
  void StopRecording();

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

  bool skipUnchanged = false;
  bool recording = false;  // inside a frame whose work is being recorded
  bool frameUnchanged = false;
  bool keepPresented = false;   // KeepPresentedFrame agreed in this frame
  bool referenceValid = false;  // `presented` holds what is on screen
  int framebufferWidth = 0, framebufferHeight = 0;
  std::unique_ptr<gxtkFrameRecording> current, presented;
  std::vector<gxtkVertex> setAside;  // pending vertices while a replay uses the buffer
  std::unique_ptr<gxtkRetainedScreen> retained;
  bool presentParts = false;           // the frame being ended was drawn in damageRects only
  std::vector<gxtkRect> presentRects;  // damageRects in framebuffer pixels
  gxtkRect movedRect;                  // moved by the frame being ended, screen pixels
  bool framePresented = false;
  std::unique_ptr<gxtkFrameDamage> damage;
  std::vector<gxtkRect> damageRects;
  // The sizes read last, and the window they were read from (see the top).
  bool sizeKnown = false;
  const void* sizeWindow = nullptr;
  // The window and framebuffer size its GL buffers were last swapped at.
  const void* buffersWindow = nullptr;
  int buffersWidth = 0, buffersHeight = 0;
};

extern gxtkGraphics* graphicsDevice;
