// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.
#pragma once

#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string File(const std::string& name) const;
  // Writes bytes to File(name) and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // The whole content of a file ("" when missing).
  static std::string Read(const std::string& path);

 private:
  std::string path_;
};
