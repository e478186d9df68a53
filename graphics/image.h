// Images: a surface (texture plus its kept pixel copy), frames of equal size
// within it, a handle and flags. Loaded with stb_image, premultiplied by alpha.
#pragma once

#include <vector>

#include "shell/runtime/object.h"
#include "shell/runtime/text.h"

class gxtkSurface;

constexpr int CenterHandle = 1;
constexpr int XPadding = 2;
constexpr int YPadding = 4;
constexpr int XYPadding = 6;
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
  // (initialisers and flag handling are the implementation's)
};

c_Image* LoadImage(const String& path, int flags);
c_Image* LoadImage(const String& path, int frameCount, int flags);
c_Image* LoadImage(const String& path, int frameWidth, int frameHeight, int frameCount, int flags);
void DrawImage(c_Image* image, float x, float y, int frame);
void DrawImage(c_Image* image, float x, float y, float rotation, float scaleX, float scaleY,
               int frame);
void DrawImageRegion(c_Image* image, float x, float y, int srcX, int srcY, int srcWidth,
                     int srcHeight, int frame);
void DrawImageRegion(c_Image* image, float x, float y, int srcX, int srcY, int srcWidth,
                     int srcHeight, float rotation, float scaleX, float scaleY, int frame);
