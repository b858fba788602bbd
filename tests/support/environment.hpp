#pragma once
// Setting and clearing environment variables in tests, on either system.
#include <cstdlib>
#include <string>

namespace tinkerly::testing {

inline void set_environment(const std::string& name, const std::string& value) {
#ifdef _WIN32
    ::_putenv_s(name.c_str(), value.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

inline void clear_environment(const std::string& name) {
#ifdef _WIN32
    ::_putenv_s(name.c_str(), "");
#else
    ::unsetenv(name.c_str());
#endif
}

}  // namespace tinkerly::testing
