// The decoder behind every whole-file text read (LoadTextFile, the state
// file): UTF-16 big- or little-endian with byte-order mark, UTF-8 with or
// without mark, and one unit per byte for anything that is not valid UTF-8.
// The "utf8" encoder of c_DataBuffer::PokeText and this decoder are inverses
// for every sequence of 16-bit units (a leading 0xFEFF is taken as a mark).
#pragma once

#include <cstddef>
#include <string>

#include "runtime/text.h"

String DecodeText(const unsigned char* bytes, size_t count);
String DecodeText(const std::string& bytes);
