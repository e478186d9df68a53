/*
 * Parses the text in one pass, with the row counter deciding which lines are legal: palette
 * entries and the size line before the picture, pixel rows after it. A failure stops at once with
 * a message in error, and out may by then hold a partly filled image.
 */
#include "tools/pixel_picture.h"

#include <array>
#include <map>
#include <sstream>

bool ParsePixelPicture(const std::string& text, RgbaImage& out, std::string& error) {
  std::map<char, std::array<uint8_t, 4>> palette;
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  // Stays -1 until the size line, then is the next row to fill; it equals out.height once the
  // picture is complete.
  int row = -1;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.compare(0, 2, "//") == 0) continue;
    if (row < 0 && line.compare(0, 7, "colour ") == 0) {
      std::istringstream fields(line.substr(7));
      char key = 0;
      // A value absent from the line keeps its -1 and fails the range check, as in "colour a 1 2
      // 3".
      int c[4] = {-1, -1, -1, -1};
      fields >> key >> c[0] >> c[1] >> c[2] >> c[3];
      for (int v : c)
        if (v < 0 || v > 255) return fail("colour needs a character and four values 0..255");
      palette[key] = {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])};
    } else if (row < 0 && line.compare(0, 8, "picture ") == 0) {
      std::istringstream fields(line.substr(8));
      int w = 0, h = 0;
      fields >> w >> h;
      // Checked before the image is allocated, which caps it at 4096 x 4096 x 4 bytes, 64 MiB.
      if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return fail("bad picture size");
      out = RgbaImage(w, h);
      row = 0;
    } else if (row >= 0 && row < out.height) {
      if (static_cast<int>(line.size()) != out.width) return fail("row has the wrong width");
      for (int x = 0; x < out.width; ++x) {
        auto entry = palette.find(line[x]);
        if (entry == palette.end()) return fail(std::string("no colour for '") + line[x] + "'");
        for (int k = 0; k < 4; ++k) out.Pixel(x, row)[k] = entry->second[k];
      }
      ++row;
    } else {
      return fail("unexpected line");
    }
  }
  if (row != out.height || row <= 0) {
    error = "picture incomplete";
    return false;
  }
  return true;
}
