#include "storage/text_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "storage/paths.h"
#include "storage/text_decoder.h"

namespace {

const char kStateFolder[] = "/kvtr";
const char kStateName[] = "/state";

// mkdir -p of the folder holding path. A folder that cannot be made shows
// up as the open failing.
void MakeParentFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  }
}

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

std::string StateFilePath() {
  // The base directory specification ignores relative state folders.
  std::string state = EnvironmentValue("XDG_STATE_HOME");
  if (!state.empty() && state[0] == '/') return state + kStateFolder + kStateName;
  std::string home = EnvironmentValue("HOME");
  if (!home.empty()) return home + "/.local/state" + kStateFolder + kStateName;
  return "./.tamarindstate";
}

int SaveStateText(const String& text) {
  std::string path = StateFilePath();
  MakeParentFolders(path);
  FILE* file = std::fopen(path.c_str(), "wb");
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
  FILE* file = std::fopen(StateFilePath().c_str(), "rb");
  return file ? ReadAndDecode(file) : String();
}
