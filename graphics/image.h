// Images: a surface (texture plus its kept pixel copy), frames of equal size
// within it, a handle and flags. Loaded with stb_image, premultiplied by alpha.
// The application loads them (usually in its Create hook) and draws them in
// its Render hook; the bitmap fonts keep their pages as images.
#pragma once

#include <vector>

#include "runtime/object.h"
#include "runtime/text.h"

class gxtkSurface;

constexpr int CenterHandle = 1;
constexpr int XPadding = 2;
constexpr int YPadding = 4;
constexpr int XYPadding = 6;
constexpr int PadX = XPadding;
constexpr int PadY = YPadding;
// Set by ApplyImageFlags when the one frame is the whole surface.
constexpr int WholeSurface = 65536;
extern int defaultImageFlags;
extern int graphicsGeneration;

class c_Frame : public Object {
 public:
  c_Frame(int x_, int y_) : x(x_), y(y_) {}
  int x, y;
};

class c_Image : public Object {
 public:
  gxtkSurface* surface = nullptr;
  int width = 0, height = 0;
  std::vector<c_Frame*> frames;
  int flags = 0;
  float handleX = 0, handleY = 0;
  c_Image* source = nullptr;

  int Width() const { return width; }
  int Height() const { return height; }

  // A strip of frameCount frames across the whole surface. Raises "Image
  // already initialized" on an image that has a surface, and "Image frame
  // outside surface" for a frameCount below 1.
  void Init(gxtkSurface* surface, int frameCount, int flags);
  // frameCount frames of frameWidth x frameHeight, left to right, then top to
  // bottom, starting at (x, y) of the source rectangle. Raises "Image frame
  // outside surface" when they do not fit.
  void Init(gxtkSurface* surface, int x, int y, int frameWidth, int frameHeight, int frameCount,
            int flags, c_Image* source, int srcX, int srcY, int srcWidth, int srcHeight);
  void ApplyImageFlags(int flags);
  void SetHandle(float x, float y);
};

// Frame positions of the grid layout, or false when they do not fit.
bool LayoutImageFrames(int x, int y, int frameWidth, int frameHeight, int frameCount, int srcX,
                       int srcY, int srcWidth, int srcHeight, std::vector<c_Frame*>& frames);

c_Image* LoadImage(const String& path, int flags);
c_Image* LoadImage(const String& path, int frameCount, int flags);
c_Image* LoadImage(const String& path, int frameWidth, int frameHeight, int frameCount, int flags);
// frame must index the image's frames (an image drawn whole ignores it); a
// frame outside them draws nothing.
void DrawImage(c_Image* image, float x, float y, int frame);
void DrawImage(c_Image* image, float x, float y, float rotation, float scaleX, float scaleY,
               int frame);
void DrawImageRegion(c_Image* image, float x, float y, int srcX, int srcY, int srcWidth,
                     int srcHeight, int frame);
void DrawImageRegion(c_Image* image, float x, float y, int srcX, int srcY, int srcWidth,
                     int srcHeight, float rotation, float scaleX, float scaleY, int frame);
