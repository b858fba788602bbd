/*
 * Holds the parts of starting programs that need no system call of their own: the environment a
 * child gets, Windows command lines, error texts and path conversion. set_for_this_process notes
 * each variable it adds in one shared list, and merged_environment leaves those out before it
 * applies the caller's changes. The list has no lock, so it must be filled before other threads
 * start. Reading and setting variables goes through the os functions.
 */
#include "platform/process/process.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/process/process_os.hpp"

namespace tinkerly::platform {
namespace {

// Written only before other threads run, read afterwards.
std::vector<std::string>& own_names() {
    static std::vector<std::string> names;
    return names;
}

// Only ASCII letters fold. Folding upwards also fixes the order: '_' (95) sorts after 'B' (66),
// but would sort before 'b' (98).
char fold(char c) { return os::variable_names_ignore_case && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

struct NameLess {
    bool operator()(std::string_view a, std::string_view b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return fold(x) < fold(y); });
    }
};

// Equal means neither sorts first, so this always agrees with the map in merged_environment.
bool same_name(std::string_view a, std::string_view b) { return !NameLess()(a, b) && !NameLess()(b, a); }

bool added_for_this_process(std::string_view name) {
    const auto& names = own_names();
    return std::any_of(names.begin(), names.end(), [&](const std::string& own) { return same_name(own, name); });
}

}  // namespace

void set_for_this_process(const std::string& name, const std::string& value) {
    // A variable that was already there is not noted, so children still inherit it.
    if (std::getenv(name.c_str()) != nullptr) return;
    if (os::set_environment_variable(name, value)) own_names().push_back(name);
}

std::vector<std::string> names_set_for_this_process() { return own_names(); }

EnvironmentChanges merged_environment(const EnvironmentChanges& changes) {
    std::map<std::string, std::string, NameLess> values;
    for (auto& [name, value] : os::current_environment()) {
        // Dropped before the changes are applied, so a caller can still pass such a variable on
        // purpose.
        if (added_for_this_process(name)) continue;
        values[name] = std::move(value);
    }
    // A change replaces the variable under its own spelling of the name.
    for (const auto& [name, value] : changes) {
        // Assigning would keep the old key: on Windows a change to "PATH" would stay listed as
        // "Path". If changes repeat a name, the last one wins.
        values.erase(name);
        values.emplace(name, value);
    }
    return EnvironmentChanges(values.begin(), values.end());
}

std::string errno_text(int error_number) {
    return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

std::filesystem::path windows_tool_path(std::string_view tool) {
    const char* root = std::getenv("SystemRoot");
    std::string base = (root && *root) ? root : "C:\\Windows";
    return path_from_utf8(base) / "System32" / path_from_utf8(tool);
}

// The rule the C runtime parses a command line by: backslashes are literal unless they come before a quote,
// so a run of them before a quote (and before the closing quote) is doubled, and the quote escaped.
std::string quote_windows_argument(std::string_view argument) {
    // An empty argument needs its quotes, or it would vanish from the line.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos)
        return std::string(argument);
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Two backslashes before a quote become five: four stand for the two, the fifth
            // escapes the quote.
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, '\\');
    quoted.push_back('"');
    return quoted;
}

std::string windows_command_line(const std::filesystem::path& program, const std::vector<std::string>& args) {
    std::string line = quote_windows_argument(to_utf8(program));
    for (const auto& arg : args) line += " " + quote_windows_argument(arg);
    return line;
}

std::string to_utf8(const std::filesystem::path& path) {
    auto text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::filesystem::path path_from_utf8(std::string_view text) {
    // The char8_t type is what tells path that the bytes are UTF-8.
    return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

}  // namespace tinkerly::platform
