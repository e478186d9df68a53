/*
 * Builds images from surfaces by laying out their frames and then applying flags. Each LoadImage
 * gets a surface from the graphics device, returns null if there is none, and passes it to one of
 * the two Init methods: a strip across the surface or a grid of fixed-size frames. Both finish in
 * ApplyImageFlags, which needs the frames and the size already set.
 */
#include "graphics/image.h"

#include "graphics/gxtk_graphics.h"
#include "graphics/gxtk_surface.h"
#include "runtime/runtime_error.h"
#include "storage/paths.h"

int defaultImageFlags = 0;

namespace {

void RaiseFrameOutsideSurface() { RaiseError(u"Image frame outside surface"); }

gxtkSurface* LoadSurface(const String& path) {
  if (!graphicsDevice) return nullptr;
  return graphicsDevice->SurfaceFromFile(MakeDataPath(path));
}

}  // namespace

void c_Image::Init(gxtkSurface* s, int frameCount, int f) {
  if (surface) RaiseError(u"Image already initialized");
  if (frameCount < 1) RaiseFrameOutsideSurface();
  surface = s;
  // Integer division: 100 pixels in 3 frames gives a width of 33, and the last column is unused.
  width = s->Width() / frameCount;
  height = s->Height();
  frames.clear();
  for (int i = 0; i < frameCount; ++i) frames.push_back(new c_Frame(i * width, 0));
  ApplyImageFlags(f);
}

bool LayoutImageFrames(int x, int y, int frameWidth, int frameHeight, int frameCount, int srcX,
                       int srcY, int srcWidth, int srcHeight, std::vector<c_Frame*>& frames) {
  frames.clear();
  if (frameCount < 0) return false;
  // Sums are done in 64 bits so that large arguments cannot overflow int before the range checks.
  long long cx = x, cy = y;
  for (int i = 0; i < frameCount; ++i) {
    if (cx + frameWidth > srcWidth) {
      if (frameWidth > srcWidth) return false;
      // Wrapped rows start at the left edge of the source rectangle, not at x. With 32 x 32 frames
      // in a 100 x 64 source from (0, 0), the fourth frame would end at 128, so it moves to (0,
      // 32); a seventh does not fit. Frames added before a failure stay in the vector.
      cx = 0;
      cy += frameHeight;
    }
    if (cy + frameHeight > srcHeight) return false;
    frames.push_back(new c_Frame(static_cast<int>(srcX + cx), static_cast<int>(srcY + cy)));
    cx += frameWidth;
  }
  return true;
}

void c_Image::Init(gxtkSurface* s, int x, int y, int frameWidth, int frameHeight, int frameCount,
                   int f, c_Image* src, int srcX, int srcY, int srcWidth, int srcHeight) {
  if (surface) RaiseError(u"Image already initialized");
  surface = s;
  source = src;
  width = frameWidth;
  height = frameHeight;
  if (!LayoutImageFrames(x, y, frameWidth, frameHeight, frameCount, srcX, srcY, srcWidth, srcHeight,
                         frames)) {
    RaiseFrameOutsideSurface();
  }
  ApplyImageFlags(f);
}

void c_Image::ApplyImageFlags(int f) {
  flags = f;
  // Padding comes first so that the handle is centred on the reduced size: a 34-pixel frame with
  // PadX becomes 32 wide with handleX 16. Applying the flags again would pad again.
  if (flags & PadX) {
    for (c_Frame* frame : frames) frame->x += 1;
    width -= 2;
  }
  if (flags & PadY) {
    for (c_Frame* frame : frames) frame->y += 1;
    height -= 2;
  }
  if (flags & CenterHandle) {
    flags &= ~CenterHandle;
    handleX = width * 0.5f;
    handleY = height * 0.5f;
  }
  // A padded frame no longer starts at 0, so it cannot count as the whole surface.
  if (surface && frames.size() == 1 && frames[0]->x == 0 && frames[0]->y == 0 &&
      width == surface->Width() && height == surface->Height()) {
    flags |= WholeSurface;
  }
}

void c_Image::SetHandle(float x, float y) {
  handleX = x;
  handleY = y;
  flags &= ~CenterHandle;
}

c_Image* LoadImage(const String& path, int flags) {
  gxtkSurface* surface = LoadSurface(path);
  if (!surface) return nullptr;
  c_Image* image = new c_Image();
  image->Init(surface, 1, flags);
  return image;
}

c_Image* LoadImage(const String& path, int frameCount, int flags) {
  gxtkSurface* surface = LoadSurface(path);
  if (!surface) return nullptr;
  c_Image* image = new c_Image();
  image->Init(surface, frameCount, flags);
  return image;
}

c_Image* LoadImage(const String& path, int frameWidth, int frameHeight, int frameCount, int flags) {
  gxtkSurface* surface = LoadSurface(path);
  if (!surface) return nullptr;
  c_Image* image = new c_Image();
  image->Init(surface, 0, 0, frameWidth, frameHeight, frameCount, flags, nullptr, 0, 0,
              surface->Width(), surface->Height());
  return image;
}
