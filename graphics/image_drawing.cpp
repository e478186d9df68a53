// Drawing images through the active renderer, plain and rotated/scaled.
#include <cmath>

#include "graphics/graphics_context.h"
#include "graphics/gxtk_graphics.h"
#include "graphics/image.h"

namespace {

// The sign is tested first, because a negative frame cast to size_t would become a huge index.
bool HasFrame(const c_Image* image, int frame) {
  return frame >= 0 && static_cast<size_t>(frame) < image->frames.size();
}

// The matrix that draws the image's handle point at (x, y), turned by
// rotation degrees and scaled, with the handle already applied.
void PushImageMatrix(const c_Image* image, float x, float y, float rotation, float scaleX,
                     float scaleY) {
  // The push is left open on return; each caller must call PopMatrix after its blit.
  PushMatrix();
  Transform(1, 0, 0, 1, x, y);
  const float radians = rotation * 0.017453292f;
  const float s = static_cast<float>(std::sin(static_cast<double>(radians)));
  const float c = static_cast<float>(std::cos(static_cast<double>(radians)));
  Transform(c, -s, s, c, 0, 0);
  Transform(scaleX, 0, 0, scaleY, 0, 0);
  // The last transform acts on a point first: shift by the handle, scale, rotate, then move to (x,
  // y). With handle (16, 16), scale 2 and no rotation at (100, 50), the corner (0, 0) goes to
  // (-16, -16), (-32, -32), then (68, 18).
  Transform(1, 0, 0, 1, -image->handleX, -image->handleY);
  SyncMatrix();
}

}  // namespace

void DrawImage(c_Image* image, float x, float y, int frame) {
  if (!activeRenderer) return;
  // An image that is its whole surface needs no frame lookup, so the frame argument goes unchecked
  // here.
  if (image->flags & WholeSurface) {
    SyncMatrix();
    activeRenderer->BlitSurface(image->surface, x - image->handleX, y - image->handleY);
  } else if (HasFrame(image, frame)) {
    SyncMatrix();
    const c_Frame* f = image->frames[frame];
    activeRenderer->BlitSurfaceRegion(image->surface, x - image->handleX, y - image->handleY, f->x,
                                      f->y, image->width, image->height);
  }
}

void DrawImage(c_Image* image, float x, float y, float rotation, float scaleX, float scaleY,
               int frame) {
  if (!activeRenderer) return;
  // Checked before the matrix is pushed, so that an early return leaves the matrix stack balanced.
  if (!(image->flags & WholeSurface) && !HasFrame(image, frame)) return;
  PushImageMatrix(image, x, y, rotation, scaleX, scaleY);
  if (image->flags & WholeSurface) {
    // Drawn at the origin because the matrix already holds both position and handle; subtracting
    // the handle here would apply it twice.
    activeRenderer->BlitSurface(image->surface, 0, 0);
  } else {
    const c_Frame* f = image->frames[frame];
    activeRenderer->BlitSurfaceRegion(image->surface, 0, 0, f->x, f->y, image->width,
                                      image->height);
  }
  PopMatrix();
}

void DrawImageRegion(c_Image* image, float x, float y, int srcX, int srcY, int srcWidth,
                     int srcHeight, int frame) {
  if (!activeRenderer || !HasFrame(image, frame)) return;
  SyncMatrix();
  const c_Frame* f = image->frames[frame];
  // The source position counts from the frame's corner: with a frame at (33, 1), srcX 4 reads from
  // column 37. The size is not clipped to the frame here, so a larger region reaches into
  // neighbouring pixels.
  activeRenderer->BlitSurfaceRegion(image->surface, x - image->handleX, y - image->handleY,
                                    f->x + srcX, f->y + srcY, srcWidth, srcHeight);
}

void DrawImageRegion(c_Image* image, float x, float y, int srcX, int srcY, int srcWidth,
                     int srcHeight, float rotation, float scaleX, float scaleY, int frame) {
  if (!activeRenderer || !HasFrame(image, frame)) return;
  // The handle is still the image's own, so a region turns and scales around that point and not
  // around its own centre.
  PushImageMatrix(image, x, y, rotation, scaleX, scaleY);
  const c_Frame* f = image->frames[frame];
  activeRenderer->BlitSurfaceRegion(image->surface, 0, 0, f->x + srcX, f->y + srcY, srcWidth,
                                    srcHeight);
  PopMatrix();
}
