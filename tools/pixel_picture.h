// Reads a small picture drawn as text with a palette, the editable source of
// the tracker's button graphic:
//   colour <char> <r> <g> <b> <a>   one line per palette entry
//   picture <width> <height>        then <height> rows of <width> characters
// Lines starting with "//" and blank lines are ignored. Used by the asset
// generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows top-down, 4 bytes per pixel

  RgbaImage() = default;
  RgbaImage(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
  uint8_t* Pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool ParsePixelPicture(const std::string& text, RgbaImage& out, std::string& error);
