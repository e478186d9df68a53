/*
 * Decodes an image file through stb_image, writing width, height and depth only on success, so a
 * failure leaves the caller's variables unchanged.
 */
#include "graphics/image_decoder.h"

#include <stb/stb_image.h>

#include <cstdio>

#include "storage/paths.h"

unsigned char* DecodeImageFile(const String& path, int& width, int& height, int& depth) {
  FILE* file = OpenNativeFile(path, "rb");
  if (!file) return nullptr;
  int w = 0, h = 0, components = 0;
  // The final 0 keeps the file's own component count.
  unsigned char* pixels = stbi_load_from_file(file, &w, &h, &components, 0);
  std::fclose(file);
  if (!pixels) return nullptr;
  width = w;
  height = h;
  depth = components;
  return pixels;
}
