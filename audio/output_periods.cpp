/*
 * Asks OpenAL Soft for short periods through a temporary configuration file, unless the user's own
 * settings already decide them. The constructor searches the known files, writes its own and only
 * then sets ALSOFT_CONF; any earlier exit leaves the environment alone. The path in file_ records
 * that this happened, so the destructor undoes only what this object did.
 */
#include "audio/output_periods.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "storage/paths.h"

namespace {

// The files OpenAL Soft reads its configuration from, besides ALSOFT_CONF:
// the system's, those of the XDG configuration folders, the user's and the
// one beside the program.
std::vector<std::string> ConfigFiles() {
  std::vector<std::string> files{"/etc/openal/alsoft.conf"};
  std::string dirs = EnvironmentValue("XDG_CONFIG_DIRS");
  if (dirs.empty()) dirs = "/etc/xdg";
  std::stringstream list(dirs);
  for (std::string dir; std::getline(list, dir, ':');)
    if (!dir.empty()) files.push_back(dir + "/alsoft.conf");
  const std::string home = EnvironmentValue("HOME");
  if (!home.empty()) files.push_back(home + "/.alsoftrc");
  // An unset XDG_CONFIG_HOME means the .config folder in the home directory.
  const std::string configHome = EnvironmentValue("XDG_CONFIG_HOME");
  if (!configHome.empty()) {
    files.push_back(configHome + "/alsoft.conf");
  } else if (!home.empty()) {
    files.push_back(home + "/.config/alsoft.conf");
  }
  char program[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  if (length > 0) {
    std::string path(program, static_cast<size_t>(length));
    files.push_back(path.substr(0, path.rfind('/')) + "/alsoft.conf");
  }
  return files;
}

// A file that cannot be opened reads as empty text, so the candidate paths need no check that they
// exist.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

bool ShortOutputPeriods::SetsPeriods(const std::string& configText) {
  std::stringstream lines(configText);
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    // The key ends at a blank, a tab or the equals sign, so "periods=4" and "periods = 4" both
    // give "periods". Without any of these the key runs to the end of the line.
    const size_t end = line.find_first_of(" \t=", start);
    const std::string key = line.substr(start, end - start);
    if (key == "period_size" || key == "periods") return true;
  }
  return false;
}

ShortOutputPeriods::ShortOutputPeriods() {
  if (std::getenv("ALSOFT_CONF")) return;
  for (const std::string& file : ConfigFiles())
    if (SetsPeriods(ReadFile(file))) return;
  std::string dir = EnvironmentValue("TMPDIR");
  if (dir.empty()) dir = "/tmp";
  std::string path = dir + "/kvtr-alsoft-XXXXXX";
  // mkstemp creates the file and writes its final name over the X characters in path.
  const int fd = mkstemp(path.data());
  if (fd < 0) return;
  char text[64];
  const int size = std::snprintf(text, sizeof text, "[general]\nperiod_size = %d\nperiods = %d\n",
                                 kShortPeriodFrames, kShortPeriods);
  const bool written = write(fd, text, static_cast<size_t>(size)) == size;
  close(fd);
  // A partly written file is removed rather than handed to the library.
  if (!written) {
    unlink(path.c_str());
    return;
  }
  file_ = path;
  setenv("ALSOFT_CONF", file_.c_str(), 1);
}

ShortOutputPeriods::~ShortOutputPeriods() {
  if (file_.empty()) return;
  unsetenv("ALSOFT_CONF");
  unlink(file_.c_str());
}
