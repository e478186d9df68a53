#include "storage/text_file.h"

#include <cstdio>
#include <string>

#include "storage/paths.h"
#include "storage/text_decoder.h"

namespace {

const String kStateFile = u"./.tamarindstate";

String ReadAndDecode(FILE* file) {
  std::string bytes;
  char block[4096];
  size_t got;
  do {
    got = std::fread(block, 1, sizeof block, file);
    bytes.append(block, got);
  } while (got == sizeof block);
  std::fclose(file);
  return DecodeText(bytes);
}

}  // namespace

String LoadText(const String& path) { return LoadTextFile(MakeDataPath(path)); }

String LoadTextFile(const String& path) {
  FILE* file = OpenNativeFile(path, "rb");
  return file ? ReadAndDecode(file) : String();
}

int SaveStateText(const String& text) {
  FILE* file = OpenNativeFile(kStateFile, "wb");
  if (!file) return -1;
  std::string bytes = EncodeUtf8(text);
  size_t put = std::fwrite(bytes.data(), 1, bytes.size(), file);
  // Buffered bytes only reach the file on the flush; a failure there is a
  // short write too.
  bool complete = put == bytes.size() && std::fflush(file) == 0;
  if (std::fclose(file) != 0) complete = false;
  return complete ? 0 : -2;
}

String LoadStateText() {
  FILE* file = OpenNativeFile(kStateFile, "rb");
  return file ? ReadAndDecode(file) : String();
}
