#pragma once
// An environment variable set (or unset) for the life of an object, and put
// back as it was afterwards.
// Thread-safety: the environment is the process's; use it before the
// threads that read it start.
#include <cstdlib>
#include <optional>
#include <string>

class ScopedEnv {
 public:
  // An empty optional unsets the variable.
  ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_old) {
      ::setenv(m_name.c_str(), m_old->c_str(), 1);
    } else {
      ::unsetenv(m_name.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};
