// Byte buffers that carry data between Strings and files: the song save
// encodes its text into one and writes it through a file stream. The two
// string encoders are "utf8" (each 16-bit unit as one to three bytes, units
// never paired) and "ascii" (the low byte of each unit).
// Main thread only.
#pragma once

#include <vector>

#include "runtime/object.h"
#include "runtime/text.h"

class KoDataBuffer : public Object {
 public:
  ~KoDataBuffer() override;

  // False if a block is already held; else takes `block` (malloc'ed, now
  // owned) or a new uninitialised block of size bytes.
  bool AllocateBytes(int size, unsigned char* block = nullptr);
  // False if a block is already held; else the whole file (LoadFileData).
  bool LoadFromFile(const String& path);
  void ReleaseBytes();

  unsigned char* data = nullptr;
  int length = 0;
};

class c_DataBuffer : public KoDataBuffer {
 public:
  c_DataBuffer() = default;
  // Raises "Allocate DataBuffer failed" when no block can be had.
  explicit c_DataBuffer(int length);

  // Encodes text from address on, storing as many bytes as fit; returns the
  // full encoded size. An unknown encoding raises "Invalid string encoding:".
  int PokeText(int address, const String& text, const String& encoding);
  // The low byte of array[offset + k] at address + k, as many as fit.
  void PokeByteArray(int address, const std::vector<int>& array, int offset, int count);
};

// The whole file at path (resolved as a virtual path) in a malloc'ed block,
// or null when it cannot be opened or read. length gets the byte count.
unsigned char* LoadFileData(const String& path, int& length);
