/*
 * Saves the variable's old value before changing it; one that was unset is kept as nullopt, which
 * makes the destructor remove it again.
 */
#include "tests/support/scoped_env.h"

#include <cstdlib>

namespace {

void Put(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
}

}  // namespace

ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value)
    : name_(name) {
  if (const char* old = std::getenv(name.c_str())) previous_ = old;
  Put(name_, value);
}

ScopedEnv::~ScopedEnv() { Put(name_, previous_); }
