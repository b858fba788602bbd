#pragma once
// What the stand-in tools' program asks of the system, in stand_in_system_linux.cpp and _win.cpp: the calls
// and the conversions to UTF-8, nothing else.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tinkerly::tools::system {

// The arguments after the program's name, in UTF-8.
std::vector<std::string> arguments(int argc, char** argv);

// Standard output and error pass bytes through unchanged (no LF to CR LF).
void binary_standard_streams();

std::optional<std::string> variable(const std::string& name);

// "<file>.<process id>": unique among the tools running at once.
std::filesystem::path temporary_beside(const std::filesystem::path& file);

bool replace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tinkerly::tools::system
