/*
 * Keeps a surface's pixels in memory and turns them into a GL texture on demand. SetData stores a
 * block and drops the old texture; Bind makes a new one whenever the surface's generation differs
 * from graphicsGeneration, and otherwise just binds. Because the pixels stay until Discard or the
 * next SetData, the texture can be rebuilt after the GL context changes.
 */
#include "graphics/gxtk_surface.h"

#include <GL/gl.h>

#include <cstdlib>

#include "graphics/gxtk_graphics.h"

int graphicsGeneration = 0;

unsigned SurfaceFormatForDepth(int depth) {
  switch (depth) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_LUMINANCE_ALPHA;
    case 3: return GL_RGB;
    case 4: return GL_RGBA;
    default: return 0;
  }
}

int PowerOfTwoAtLeast(int size) {
  int p = 1;
  while (p < size && p < (1 << 30)) p *= 2;
  return p;
}

gxtkSurface::~gxtkSurface() { Discard(); }

void gxtkSurface::FreeTexture() {
  // A texture of an older context is left alone: its name may by now belong to another texture in
  // the current one.
  if (generation == graphicsGeneration && generation != -1) {
    glDeleteTextures(1, &texture);
  }
  generation = -1;
}

void gxtkSurface::Discard() {
  FreeTexture();
  std::free(pixels);
  pixels = nullptr;
}

int gxtkSurface::Width() { return width; }

int gxtkSurface::Height() { return height; }

bool gxtkSurface::Loaded() { return true; }

void gxtkSurface::FinishLoad() { Bind(); }

void gxtkSurface::SetData(unsigned char* data, int w, int h, int d) {
  FreeTexture();
  // The caller may hand back the block already held, which must survive.
  if (pixels != data) std::free(pixels);
  pixels = data;
  width = w;
  height = h;
  depth = d;
  format = SurfaceFormatForDepth(d);
}

void gxtkSurface::PremultiplyPixels() {
  // Running this twice on the same pixels darkens them twice: 200 at alpha 128 becomes 100, then
  // 50.
  if (!pixels || (depth != 2 && depth != 4)) return;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  unsigned char* p = pixels;
  if (depth == 2) {
    for (size_t i = 0; i < count; ++i, p += 2) p[0] = static_cast<unsigned char>(p[0] * p[1] / 255);
  } else {
    for (size_t i = 0; i < count; ++i, p += 4) {
      const int a = p[3];
      p[0] = static_cast<unsigned char>(p[0] * a / 255);
      p[1] = static_cast<unsigned char>(p[1] * a / 255);
      p[2] = static_cast<unsigned char>(p[2] * a / 255);
    }
  }
}

void gxtkSurface::Bind() {
  if (graphicsGeneration == 0) return;
  if (generation == graphicsGeneration) {
    glBindTexture(GL_TEXTURE_2D, texture);
    return;
  }
  generation = graphicsGeneration;
  GLuint name = 0;
  glGenTextures(1, &name);
  texture = name;
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  // Errors left over from earlier calls must not be taken for a refusal.
  while (glGetError() != GL_NO_ERROR) {
  }
  textureWidth = width;
  textureHeight = height;
  glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
  if (glGetError() != GL_NO_ERROR) {
    // Fallback for a size GL refuses: 100 x 60 gets a 128 x 64 texture. The scales below use the
    // enlarged size, so pixel column 100 maps to 100 / 128 and not to 1.
    textureWidth = PowerOfTwoAtLeast(width);
    textureHeight = PowerOfTwoAtLeast(height);
    glTexImage2D(GL_TEXTURE_2D, 0, format, textureWidth, textureHeight, 0, format, GL_UNSIGNED_BYTE,
                 nullptr);
  }
  uScale = static_cast<float>(1.0 / textureWidth);
  vScale = static_cast<float>(1.0 / textureHeight);

  if (pixels) {
    // Rows are tightly packed. Five RGB pixels take 15 bytes, and GL's default alignment of 4
    // would step 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
  }
}
