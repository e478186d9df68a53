#include "storage/text_decoder.h"

namespace {

String DecodeUtf16(const unsigned char* bytes, size_t count, bool bigEndian) {
  String text;
  text.reserve(count / 2);
  for (size_t i = 2; i + 1 < count; i += 2) {
    unsigned high = bigEndian ? bytes[i] : bytes[i + 1];
    unsigned low = bigEndian ? bytes[i + 1] : bytes[i];
    text.push_back(static_cast<char16_t>(high << 8 | low));
  }
  return text;
}

bool IsContinuation(const unsigned char* bytes, size_t count, size_t at) {
  return at < count && (bytes[at] & 0xC0) == 0x80;
}

// Sequences of one to three bytes, overlong forms included; false on
// anything else. Whole songs pass through here: the text is sized for one
// unit per byte, written in place and cut to the units decoded.
bool DecodeUtf8Strict(const unsigned char* bytes, size_t count, String& text) {
  text.resize(count);
  char16_t* out = &text[0];
  size_t i = 0;
  while (i < count) {
    unsigned lead = bytes[i];
    if (lead < 0x80) {
      *out++ = static_cast<char16_t>(lead);
      i += 1;
    } else if ((lead & 0xE0) == 0xC0) {
      if (!IsContinuation(bytes, count, i + 1)) return false;
      *out++ = static_cast<char16_t>((lead & 0x1F) * 64 + (bytes[i + 1] & 0x3F));
      i += 2;
    } else if ((lead & 0xF0) == 0xE0) {
      if (!IsContinuation(bytes, count, i + 1) || !IsContinuation(bytes, count, i + 2))
        return false;
      *out++ = static_cast<char16_t>((lead & 0x0F) * 4096 + (bytes[i + 1] & 0x3F) * 64 +
                                     (bytes[i + 2] & 0x3F));
      i += 3;
    } else {
      return false;  // a stray continuation byte or a lead of four or more bytes
    }
  }
  text.resize(static_cast<size_t>(out - text.data()));
  return true;
}

}  // namespace

String DecodeText(const unsigned char* bytes, size_t count) {
  if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return DecodeUtf16(bytes, count, true);
  if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return DecodeUtf16(bytes, count, false);
  if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    bytes += 3;
    count -= 3;
  }
  String text;
  if (DecodeUtf8Strict(bytes, count, text)) return text;
  return String(bytes, bytes + count);
}

String DecodeText(const std::string& bytes) {
  return DecodeText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}
