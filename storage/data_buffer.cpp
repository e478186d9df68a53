/*
 * Owns one malloc'ed block with its length and fills it from encoded text, integer arrays or a
 * whole file. A buffer holds one block at a time: allocating and loading both refuse while data is
 * set, until ReleaseBytes clears it. The poke methods write into the block and cut off what does
 * not fit.
 */
#include "storage/data_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/runtime_error.h"
#include "storage/paths.h"

KoDataBuffer::~KoDataBuffer() { ReleaseBytes(); }

// When this returns false, a passed block still belongs to the caller.
bool KoDataBuffer::AllocateBytes(int size, unsigned char* block) {
  if (data) return false;
  if (!block) {
    if (size < 0) return false;
    // malloc(0) may return null, which would look like a failure, so an empty buffer still gets
    // one byte.
    block = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
    if (!block) return false;
  }
  data = block;
  length = size;
  return true;
}

bool KoDataBuffer::LoadFromFile(const String& path) {
  if (data) return false;
  int size = 0;
  unsigned char* block = LoadFileData(path, size);
  if (!block) return false;
  data = block;
  length = size;
  return true;
}

void KoDataBuffer::ReleaseBytes() {
  std::free(data);
  data = nullptr;
  length = 0;
}

c_DataBuffer::c_DataBuffer(int size) {
  if (!AllocateBytes(size)) RaiseError(u"Allocate DataBuffer failed");
}

int c_DataBuffer::PokeText(int address, const String& text, const String& encoding) {
  std::string bytes;
  if (encoding == u"utf8") {
    bytes = EncodeUtf8(text);
  } else if (encoding == u"ascii") {
    bytes = Narrow(text);
  } else {
    RaiseError(u"Invalid string encoding:" + encoding);
  }
  if (address >= 0 && address < length) {
    // The cut is by bytes and can split a character: a three-byte code at address 3 of a 4-byte
    // buffer stores only its first byte, yet 3 is returned.
    size_t fit = std::min(static_cast<size_t>(length - address), bytes.size());
    std::memcpy(data + address, bytes.data(), fit);
  }
  return static_cast<int>(bytes.size());
}

void c_DataBuffer::PokeByteArray(int address, const std::vector<int>& array, int offset,
                                 int count) {
  if (address < 0 || offset < 0 || address >= length) return;
  if (static_cast<size_t>(offset) >= array.size()) return;
  // With length 4, address 1, offset 1, count 9 and five values, this is min(9, 3, 4) = 3. A
  // negative count copies nothing.
  int n = std::min({count, length - address, static_cast<int>(array.size()) - offset});
  for (int k = 0; k < n; ++k)
    data[address + k] = static_cast<unsigned char>(array[offset + k] & 0xFF);
}

unsigned char* LoadFileData(const String& path, int& length) {
  length = 0;
  FILE* file = OpenNativeFile(path, "rb");
  if (!file) return nullptr;
  std::string bytes;
  char block[4096];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  // fread returns 0 both at the end and on an error, so the error flag decides, and it must be
  // read before the file is closed.
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return nullptr;
  // An empty file also needs a non-null block, since null means failure to the callers.
  unsigned char* data =
      static_cast<unsigned char*>(std::malloc(bytes.size() > 0 ? bytes.size() : 1));
  if (!data) return nullptr;
  std::memcpy(data, bytes.data(), bytes.size());
  length = static_cast<int>(bytes.size());
  return data;
}
