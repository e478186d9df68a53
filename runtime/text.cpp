/*
 * Converts between 16-bit Strings and byte strings. Two pairs go opposite ways: FromLatin1 and
 * Narrow map one unit to one byte, EncodeUtf8 and DecodeUtf8 use UTF-8. What EncodeUtf8 writes,
 * DecodeUtf8 turns back into the same units, lone surrogates included.
 */
#include "runtime/text.h"

#include <cstring>

String FromLatin1(const std::string& text) {
  String out;
  out.reserve(text.size());
  // The unsigned type matters: byte 0xE9 must become unit 0x00E9, and a signed char would be
  // sign-extended to 0xFFE9.
  for (unsigned char c : text) out.push_back(c);
  return out;
}

bool SameText(const String& a, const String& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

std::string EncodeUtf8(const String& text) {
  // Measured first, then written in place: saves, autosaves and song checks
  // encode whole songs, and a store per byte costs less than an append.
  size_t bytes = 0;
  // These thresholds must match the branches of the writing loop, which stores through a bare
  // pointer with no bounds check. Unit 0x00E9 counts as two bytes and is written as C3 A9.
  for (char16_t unit : text) bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
  std::string out(bytes, '\0');
  char* at = &out[0];
  for (char16_t unit : text) {
    unsigned u = unit;
    if (u < 0x80) {
      *at++ = static_cast<char>(u);
    } else if (u < 0x800) {
      *at++ = static_cast<char>(0xC0 | (u >> 6));
      *at++ = static_cast<char>(0x80 | (u & 0x3F));
    } else {
      *at++ = static_cast<char>(0xE0 | (u >> 12));
      *at++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

std::string Narrow(const String& text) {
  std::string out;
  out.reserve(text.size());
  // Units above 0xFF lose their high byte: 0x0141 becomes 0x41, the letter A.
  for (char16_t unit : text) out.push_back(static_cast<char>(unit & 0xFF));
  return out;
}

String DecodeUtf8(const std::string& bytes) {
  String out;
  size_t i = 0, n = bytes.size();
  auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  // The bounds test comes first, so a sequence cut off by the end of the input fails here and its
  // lead byte falls to the last branch.
  auto cont = [&](size_t k) { return k < n && (at(k) & 0xC0) == 0x80; };
  while (i < n) {
    unsigned c = at(i);
    if (c >= 0xC0 && c < 0xE0 && cont(i + 1)) {
      out.push_back(static_cast<char16_t>(((c & 0x1F) << 6) | (at(i + 1) & 0x3F)));
      i += 2;
    } else if (c >= 0xE0 && c < 0xF0 && cont(i + 1) && cont(i + 2)) {
      out.push_back(static_cast<char16_t>(((c & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) |
                                          (at(i + 2) & 0x3F)));
      i += 3;
    } else if (c >= 0xF0 && c < 0xF8 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      unsigned cp = ((c & 0x07) << 18) | ((at(i + 1) & 0x3F) << 12) | ((at(i + 2) & 0x3F) << 6) |
                    (at(i + 3) & 0x3F);
      // The pair carries the 20 bits left after this subtraction: 0x1F600 leaves 0xF600, which
      // gives 0xD83D and 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + ((cp >> 10) & 0x3FF)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
      i += 4;
    } else {
      out.push_back(static_cast<char16_t>(c));
      i += 1;
    }
  }
  return out;
}

String CharAt(const String& text, int index) {
  if (index < 0 || static_cast<size_t>(index) >= text.size()) return String();
  return String(1, text[index]);
}
