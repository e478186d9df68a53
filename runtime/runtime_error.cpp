#include "runtime/runtime_error.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/object.h"

void PrintLine(const std::string& utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void PrintLine(const String& text) { PrintLine(EncodeUtf8(text)); }

void RaiseError(const String& message) {
  if (message.empty()) std::exit(0);
  ReportRuntimeError(Narrow(message));
}

void QuitApplication() { RaiseError(String()); }

void ReportRuntimeError(const std::string& text) {
  for (;;) {
    PrintLine("Tamarind Runtime Error : " + text);
    PrintLine(std::string());  // the stack text: this program records none
    DebuggerPause();
  }
}

namespace {

// "@<hex address>": one line of debug text on the error stream. Only an
// address found in the registry of live objects is answered with its kind;
// anything else gets an empty line and is never dereferenced.
void AnswerObjectRequest(const char* text) {
  unsigned long long address = 0;
  bool digits = false;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
  for (; *text; ++text) {
    int d;
    char c = *text;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      break;
    if (address >> 60) {
      digits = false;
      break;
    }  // longer than any address
    address = address * 16 + d;
    digits = true;
  }
  const void* object = reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
  std::fputs(digits && IsLiveObject(object) ? "+Object\n" : "\n", stderr);
  std::fflush(stderr);
}

}  // namespace

void DebuggerPause() {
  // No source locations are recorded, so the marker carries an empty one.
  std::fprintf(stderr, "{{~~%s~~}}\n\n", "");
  std::fflush(stderr);
  char line[256];
  for (;;) {
    if (!std::fgets(line, sizeof line, stdin)) std::exit(-1);
    size_t len = std::strlen(line);
    if (len == 0 || line[len - 1] != '\n') std::exit(-1);
    switch (line[0]) {
      case '?': continue;
      case '@': AnswerObjectRequest(line + 1); continue;
      case 'e':
      case 'l':
      case 'r':
      case 's': return;
      case 'q': std::exit(0);
      default:
        line[len - 1] = 0;
        std::printf("????? %s ?????", line);
        std::fflush(stdout);
        std::exit(-1);
    }
  }
}
