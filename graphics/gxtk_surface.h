// A surface: one OpenGL texture and the copy of its pixels kept in memory
// (premultiplied by alpha when the pixels have an alpha component). The
// texture is made lazily by Bind, once per GL context: graphicsGeneration
// counts contexts, and a surface whose texture belongs to an older one makes
// a new texture from the kept pixels. Made by the render device
// (SurfaceFromFile, BlankSurface); main thread only.
#pragma once

#include <cstdint>

#include "runtime/object.h"

// Counts GL contexts: 0 before the first window, incremented by the window
// code each time it creates a window.
extern int graphicsGeneration;

class gxtkSurface : public Object {
 public:
  ~gxtkSurface() override;

  virtual void Discard();
  virtual int Width();
  virtual int Height();
  virtual bool Loaded();
  virtual void FinishLoad();

  // Makes the texture if this context has none yet, then binds it.
  void Bind();
  // Adopts a block of width x height x depth bytes (allocated with malloc,
  // rows top to bottom, already premultiplied); the surface frees it. A
  // texture the surface had is dropped and made again at the next Bind.
  void SetData(unsigned char* pixels, int width, int height, int depth);
  // Premultiplies the kept pixels by alpha (depths 2 and 4; others unchanged).
  void PremultiplyPixels();

  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  int depth = 0;
  unsigned format = 0;  // GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB or GL_RGBA by depth
  int generation = -1;  // graphicsGeneration the texture was made for; -1 = none
  unsigned texture = 0;
  int textureWidth = 0, textureHeight = 0;
  float uScale = 0, vScale = 0;  // 1 / texture width, 1 / texture height

 private:
  void FreeTexture();
};

// The GL format for a component count (0 for counts outside 1..4).
unsigned SurfaceFormatForDepth(int depth);
// Smallest power of two >= size (1 for sizes below 2).
int PowerOfTwoAtLeast(int size);
