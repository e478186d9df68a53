// The render device's surface makers: files decoded into a kept pixel copy,
// and blank RGBA surfaces.
#include <GL/gl.h>

#include "graphics/gxtk_graphics.h"
#include "graphics/gxtk_surface.h"
#include "graphics/image_decoder.h"

// Decodes an image file into a surface, premultiplies its pixels and binds it only once that has
// succeeded; a blank surface gets just its size and format before the same bind.
bool gxtkGraphics::LoadSurfaceInto(gxtkSurface* surface, const String& path) {
  int w = 0, h = 0, depth = 0;
  unsigned char* pixels = DecodeImageFile(path, w, h, depth);
  // Nothing has touched the surface yet, so a caller's existing one keeps its contents.
  if (!pixels) return false;
  surface->SetData(pixels, w, h, depth);
  surface->PremultiplyPixels();
  return true;
}

gxtkSurface* gxtkGraphics::SurfaceFromFile(const String& path) {
  gxtkSurface* surface = new gxtkSurface();
  if (!LoadSurfaceInto(surface, path)) {
    // Still unbound and without pixels here.
    delete surface;
    return nullptr;
  }
  surface->Bind();
  return surface;
}

gxtkSurface* gxtkGraphics::BlankSurface(int w, int h) {
  gxtkSurface* surface = new gxtkSurface();
  surface->width = w;
  surface->height = h;
  surface->depth = 4;
  surface->format = GL_RGBA;
  surface->Bind();
  return surface;
}
