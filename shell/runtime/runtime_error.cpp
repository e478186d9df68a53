#include "shell/runtime/runtime_error.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
      case '?':
        continue;
      case '@':
        // Objects are not addressable from here; answer like an unknown address.
        std::fprintf(stderr, "\n");
        std::fflush(stderr);
        continue;
      case 'e':
      case 'l':
      case 'r':
      case 's':
        return;
      case 'q':
        std::exit(0);
      default:
        line[len - 1] = 0;
        std::printf("????? %s ?????", line);
        std::fflush(stdout);
        std::exit(-1);
    }
  }
}
