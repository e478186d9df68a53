// Decoding image files (PNG and whatever else the system's stb_image build
// reads) into 8-bit pixels with the file's own component count. The render
// device's surface loading uses it, and the platform game's DecodeImageFile
// forwards to it.
#pragma once

#include "runtime/text.h"

// Opens path (a virtual or native path, through OpenNativeFile) and decodes
// it: rows top to bottom, width x height x depth bytes, depth 1 grey, 2 grey
// + alpha, 3 RGB, 4 RGBA. Null when the file cannot be opened or decoded.
// The caller owns the block and releases it with free() (stb_image allocates
// with malloc; stbi_image_free is the same call).
unsigned char* DecodeImageFile(const String& path, int& width, int& height, int& depth);
