// libFuzzer entry for the font description parser: arbitrary text must parse
// without crashing, and the page slots must stay within their bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/font_description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Odd first byte: pairs of bytes are code units; even: one unit per byte.
  String text;
  if (size > 0 && (data[0] & 1)) {
    for (size_t i = 1; i + 1 < size; i += 2)
      text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  } else {
    for (size_t i = 0; i < size; ++i) text.push_back(static_cast<char16_t>(data[i]));
  }
  const FontDescription description = ParseFontDescription(text);
  if (description.pageFiles.size() >
      static_cast<size_t>(description.pageCount < 0 ? 0 : description.pageCount)) {
    std::abort();
  }
  const String folder = FontDescriptionFolder(text);
  if (folder.size() > text.size()) std::abort();
  const String textPath = FontDescriptionTextPath(text);
  if (textPath != text && textPath != text + u".txt") std::abort();
  return 0;
}
