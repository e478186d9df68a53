// An environment variable set (or removed) for the life of the object, then
// put back as it was. Tests use it to point HOME and XDG_STATE_HOME at
// temporary folders, so nothing they run reads or writes a real home.
#pragma once

#include <optional>
#include <string>

class ScopedEnv {
 public:
  // value nullopt: the variable is removed while the object lives.
  ScopedEnv(const std::string& name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};
