// An environment variable set for the life of one object, as a test needs
// HOME or XDG_CONFIG_HOME pointed at a folder of its own.
#pragma once
#include <cstdlib>
#include <optional>
#include <string>

namespace pl3test {

// Sets (or, with null, unsets) the variable; the old value comes back at the end.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace pl3test
