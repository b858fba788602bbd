// The stand-in tools' system calls on Linux.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "tools/windows/stand_in_system.hpp"

namespace tinkerly::tools::system {

std::vector<std::string> arguments(int argc, char** argv) { return {argv + std::min(argc, 1), argv + argc}; }

void binary_standard_streams() {}

std::optional<std::string> variable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::filesystem::path temporary_beside(const std::filesystem::path& file) {
    auto name = file;
    name += "." + std::to_string(::getpid());
    return name;
}

bool replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return !error;
}

}  // namespace tinkerly::tools::system
