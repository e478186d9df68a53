// Reading the colour buffer back and writing pixels into RGBA surfaces.
#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/gxtk_graphics.h"
#include "graphics/gxtk_surface.h"

namespace {

// Index of pixels[offset + row * pitch + col], or -1 when it is outside the array.
long long ArrayIndex(size_t size, int offset, int row, int pitch, int col) {
  // Widened before multiplying, since row * pitch can exceed an int: 70000 * 70000 is 4.9 billion.
  const long long index =
      static_cast<long long>(offset) + static_cast<long long>(row) * pitch + col;
  return index >= 0 && index < static_cast<long long>(size) ? index : -1;
}

}  // namespace

// Stores the rectangle as 0xAARRGGBB values, top row first. The array is never resized: elements
// that fall outside it are skipped. If the framebuffer box is empty, the block stays zero and
// zeros are stored.
void gxtkGraphics::ReadPixels(std::vector<int>& pixels, int x, int y, int w, int h, int offset,
                              int pitch) {
  // Queued vertices must reach the colour buffer first, or the read would miss them.
  if (vertexCount > 0) Flush();
  if (w <= 0 || h <= 0) return;
  std::vector<uint32_t> block(static_cast<size_t>(w) * static_cast<size_t>(h));
  // GL counts rows from the bottom: with height 475, y = 10 and h = 20 the box starts at 445.
  const int box[4] = {x, height - y - h, w, h};
  int read[4];
  FramebufferBox(box, read);
  if (read[2] == w && read[3] == h) {
    glReadPixels(read[0], read[1], w, h, GL_BGRA, GL_UNSIGNED_BYTE, block.data());
  } else if (read[2] > 0 && read[3] > 0) {
    // Zoomed: every screen pixel from the middle of its block of window pixels.
    std::vector<uint32_t> window(static_cast<size_t>(read[2]) * static_cast<size_t>(read[3]));
    glReadPixels(read[0], read[1], read[2], read[3], GL_BGRA, GL_UNSIGNED_BYTE, window.data());
    for (int row = 0; row < h; ++row) {
      // For h = 2 read from 4 window rows, rows 0 and 1 sample window rows 1 and 3.
      const long long from = (2LL * row + 1) * read[3] / (2LL * h);
      for (int col = 0; col < w; ++col) {
        const long long at = (2LL * col + 1) * read[2] / (2LL * w);
        block[static_cast<size_t>(row) * w + col] = window[from * read[2] + at];
      }
    }
  }
  for (int row = 0; row < h; ++row) {
    // The block holds the bottom row first, so output row 0 takes block row h - 1.
    const uint32_t* source = block.data() + static_cast<size_t>(h - 1 - row) * w;
    for (int col = 0; col < w; ++col) {
      const long long index = ArrayIndex(pixels.size(), offset, row, pitch, col);
      if (index >= 0) pixels[index] = static_cast<int>(source[col]);
    }
  }
}

// Updates the surface's pixels in memory first and then its texture, if it has a current one.
void gxtkGraphics::WritePixels(gxtkSurface* surface, const std::vector<int>& pixels, int x, int y,
                               int w, int h, int offset, int pitch) {
  if (!surface || surface->format != GL_RGBA) return;
  // A missing buffer starts out fully transparent. The extra byte keeps the request above zero for
  // an empty surface, where calloc might return null.
  if (!surface->pixels) {
    surface->pixels = static_cast<unsigned char*>(
        std::calloc(static_cast<size_t>(surface->width) * surface->height * 4 + 1, 1));
    if (!surface->pixels) return;
  }
  // Only the part of the rectangle that lies on the surface is written.
  const long long c0 = std::max(0LL, -static_cast<long long>(x));
  const long long r0 = std::max(0LL, -static_cast<long long>(y));
  // With x = -3, w = 10 and a surface 5 wide, source columns 3 to 7 are written, landing on
  // surface columns 0 to 4.
  const long long c1 = std::min<long long>(w, static_cast<long long>(surface->width) - x);
  const long long r1 = std::min<long long>(h, static_cast<long long>(surface->height) - y);
  if (c0 >= c1 || r0 >= r1) return;
  const int col0 = static_cast<int>(c0), row0 = static_cast<int>(r0);
  const int col1 = static_cast<int>(c1), row1 = static_cast<int>(r1);
  for (int row = row0; row < row1; ++row) {
    unsigned char* target =
        surface->pixels + (static_cast<size_t>(y + row) * surface->width + x + col0) * 4;
    for (int col = col0; col < col1; ++col, target += 4) {
      const long long index = ArrayIndex(pixels.size(), offset, row, pitch, col);
      // Skipping leaves the surface pixel as it was; target still advances in the loop header.
      if (index < 0) continue;
      const uint32_t argb = static_cast<uint32_t>(pixels[index]);
      const uint32_t a = argb >> 24;
      // Colours are stored multiplied by alpha, rounding down: 200 at alpha 128 becomes 100.
      target[0] = static_cast<unsigned char>((argb >> 16 & 255) * a / 255);
      target[1] = static_cast<unsigned char>((argb >> 8 & 255) * a / 255);
      target[2] = static_cast<unsigned char>((argb & 255) * a / 255);
      target[3] = static_cast<unsigned char>(a);
    }
  }
  // Without a texture of this generation there is nothing to update; the change stays in
  // surface->pixels, from which a texture can be made later.
  if (surface->generation == graphicsGeneration && graphicsGeneration != 0) {
    glBindTexture(GL_TEXTURE_2D, surface->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The rectangle may be narrower than the surface, so GL must step a whole surface row between
    // its rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, surface->width);
    const unsigned char* first =
        surface->pixels + (static_cast<size_t>(y + row0) * surface->width + x + col0) * 4;
    glTexSubImage2D(GL_TEXTURE_2D, 0, x + col0, y + row0, col1 - col0, row1 - row0, GL_RGBA,
                    GL_UNSIGNED_BYTE, first);
    // Back to the default, or later uploads of tightly packed rows would be read with this stride.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
}
