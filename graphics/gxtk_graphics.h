// The render device: the only code that issues OpenGL drawing calls.
// Fixed-function OpenGL 1.x, orthographic projection in window pixels,
// CPU-transformed vertices batched by kind and texture into one 1024-vertex
// interleaved buffer. Main thread only, between DeviceFrameBegin and
// DeviceFrameEnd. The window is the one whose context is current.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/runtime/object.h"
#include "shell/runtime/text.h"

class gxtkSurface;

class gxtkGraphics : public Object {
 public:
  gxtkGraphics();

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
  virtual void ReadPixels(std::vector<int>& pixels, int x, int y, int width, int height,
                          int offset, int pitch);
  virtual void WritePixels(gxtkSurface* surface, const std::vector<int>& pixels, int x, int y,
                           int width, int height, int offset, int pitch);

  void Flush();

  // OpenGL draw calls issued since construction; tests and the benchmark read it.
  long drawCallCount = 0;

  // (fields are the implementation's)
};

extern gxtkGraphics* graphicsDevice;
