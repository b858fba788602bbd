#include "tools/windows/stand_in_tool.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>

#include "platform/process/process.hpp"

namespace tinkerly::tools {
namespace {

// The registry file: one value per line, "<key>\t<value name>\t<type>\t<data>". A run of tabs separates two
// fields, tabs at either end of a line are ignored, and the data is the rest of the line. "HKCU" stands for
// "HKEY_CURRENT_USER" and "HKLM" for "HKEY_LOCAL_MACHINE"; keys and names compare without regard to case.
// Lines starting with '#' are comments, except "#readonly\t<key>\t<name>": "add" then reports success and
// leaves that value as it is. Output imitates the real tool: CRLF lines, four-blank indents, errors on
// standard error with exit code 1.
struct Line {
    std::string key, name, type, data;
};

constexpr std::string_view not_found = "The system was unable to find the specified registry key or value.";
constexpr std::string_view invalid = "Invalid syntax.";
constexpr std::string_view denied = "Access is denied.";

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool iequal(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

std::string long_key(std::string_view key) {
    const std::string head = upper(key.substr(0, 5));
    for (auto [abbreviation, root] : {std::pair{"HKCU", "HKEY_CURRENT_USER"}, {"HKLM", "HKEY_LOCAL_MACHINE"}}) {
        if (head == abbreviation || head == std::string(abbreviation) + "\\")
            return std::string(root) + std::string(key.substr(4));
    }
    return std::string(key);
}

// `key` itself or a key below it.
bool within(std::string_view key, std::string_view top) {
    const std::string k = lower(key), t = lower(top) + "\\";
    return k == lower(top) || k.starts_with(t);
}

Line split(std::string_view text) {
    Line line;
    std::string* fields[] = {&line.key, &line.name, &line.type, &line.data};
    auto skip_tabs = [&] { text.remove_prefix(std::min(text.find_first_not_of('\t'), text.size())); };
    skip_tabs();
    for (int i = 0; i < 3 && !text.empty(); ++i) {
        std::size_t end = std::min(text.find('\t'), text.size());
        *fields[i] = std::string(text.substr(0, end));
        text.remove_prefix(end);
        skip_tabs();
    }
    line.data = std::string(text.substr(0, text.find_last_not_of('\t') + 1));
    return line;
}

// Every line of the file; nullopt when it cannot be read.
std::optional<std::vector<Line>> read_lines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<Line> lines;
    for (std::string text; std::getline(in, text);) {
        Line line = split(text);
        // A last line without its newline counts only when it has a key.
        if (in.eof() && line.key.empty()) break;
        lines.push_back(std::move(line));
    }
    return lines;
}

bool comment(const Line& line) { return line.key.starts_with('#'); }

ToolResult fail(std::string_view message) { return {1, "", "ERROR: " + std::string(message) + "\r\n"}; }

std::string value_line(const Line& line) { return "    " + line.name + "    " + line.type + "    " + line.data + "\r\n"; }

// The values of `key`, then the keys right below it.
ToolResult list_key(const std::vector<Line>& lines, const std::string& key) {
    std::string values;
    std::vector<std::string> subkeys;
    bool known = false;
    const std::string prefix = lower(key) + "\\";
    for (const auto& line : lines) {
        if (comment(line)) continue;
        const std::string k = long_key(line.key);
        if (iequal(k, key)) {
            values += value_line(line);
            known = true;
        } else if (lower(k).starts_with(prefix)) {
            const std::string rest = k.substr(prefix.size());
            std::string sub = key + "\\" + rest.substr(0, rest.find('\\'));
            if (std::find(subkeys.begin(), subkeys.end(), sub) == subkeys.end()) subkeys.push_back(std::move(sub));
            known = true;
        }
    }
    if (!known) return fail(not_found);
    std::string out = "\r\n" + key + "\r\n" + values;
    if (!subkeys.empty()) {
        out += "\r\n";
        for (const auto& sub : subkeys) out += sub + "\r\n";
    }
    return {0, out + "\r\n", ""};
}

ToolResult query_value(const std::vector<Line>& lines, const std::string& key, const std::string& name,
                       bool recurse) {
    std::string out = "\r\n", last;
    int found = 0;
    for (const auto& line : lines) {
        if (comment(line)) continue;
        const std::string k = long_key(line.key);
        if (!(recurse ? within(k, key) : iequal(k, key)) || !iequal(line.name, name)) continue;
        if (k != last) {
            if (!last.empty()) out += "\r\n";
            out += k + "\r\n";
            last = k;
        }
        out += value_line(line);
        ++found;
    }
    if (found == 0) return fail(not_found);
    out += "\r\n";
    if (recurse) out += "End of search: " + std::to_string(found) + " match(es) found.\r\n";
    return {0, out, ""};
}

std::optional<unsigned long long> decimal(std::string_view text) {
    unsigned long long value = 0;
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string hex(unsigned long long value) {
    char digits[20];
    auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    return "0x" + std::string(digits, end);
}

ToolResult add_value(const std::optional<std::string>& file_name, const std::string& key, const std::string& name,
                     const std::string& type, const std::string& data, bool force, const ToolContext& context) {
    if (name.empty()) return fail(invalid);
    if (!force) return fail("Interactive mode is not supported here; pass /f.");
    if (upper(type) != "REG_DWORD") return fail(invalid);
    auto number = decimal(data);
    if (!number) return fail(invalid);
    if (!file_name || file_name->empty()) return fail(denied);
    const auto file = platform::path_from_utf8(*file_name);
    if (!std::ofstream(file, std::ios::binary | std::ios::app)) return fail(denied);
    auto lines = read_lines(file);
    if (!lines) return fail(denied);

    bool read_only = false;
    std::string kept;
    for (const auto& line : *lines) {
        if (line.key == "#readonly" && iequal(long_key(line.name), key) && iequal(line.type, name)) read_only = true;
        if (!comment(line) && iequal(long_key(line.key), key) && iequal(line.name, name)) continue;
        kept += line.key + "\t" + line.name + "\t" + line.type + "\t" + line.data + "\n";
    }
    if (!read_only) {
        kept += key + "\t" + name + "\tREG_DWORD\t" + hex(*number) + "\n";
        const auto temporary = context.temporary_beside(file);
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            if (!(out << kept) || !out.flush()) {
                std::error_code ignored;
                std::filesystem::remove(temporary, ignored);
                return fail(denied);
            }
        }
        if (!context.replace(temporary, file)) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return fail(denied);
        }
    }
    return {0, "The operation completed successfully.\r\n\r\n", ""};
}

ToolResult reg(const std::vector<std::string>& args, const ToolContext& context) {
    if (args.size() < 2) return fail(invalid);
    const std::string op = lower(args[0]);
    const std::string key = long_key(args[1]);
    bool recurse = false, force = false;
    std::string name, type, data;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string flag = upper(args[i]);
        auto next = [&] { return i + 1 < args.size() ? args[++i] : std::string(); };
        if (flag == "/S") {
            recurse = true;
        } else if (flag == "/V") {
            name = next();
        } else if (flag == "/T") {
            type = next();
        } else if (flag == "/D") {
            data = next();
        } else if (flag == "/F") {
            force = true;
        } else {
            return fail(invalid);
        }
    }
    const auto file = context.variable("TINKERLY_REGISTRY_FILE");
    if (op == "query") {
        auto lines = file && !file->empty() ? read_lines(platform::path_from_utf8(*file)) : std::nullopt;
        if (!lines) return fail(not_found);
        if (name.empty()) return recurse ? fail(invalid) : list_key(*lines, key);
        return query_value(*lines, key, name, recurse);
    }
    if (op == "add") return add_value(file, key, name, type, data, force, context);
    return fail(invalid);
}

// One line per call: the tool name and each argument, tab-separated.
ToolResult record(std::string_view tool, const std::vector<std::string>& args, const ToolContext& context) {
    const auto log = context.variable("TINKERLY_TOOL_LOG");
    if (!log || log->empty()) return {};
    std::string joined;
    for (std::size_t i = 0; i < args.size(); ++i) joined += (i ? "\t" : "") + args[i];
    std::string line = std::string(tool) + (joined.empty() ? "" : "\t" + joined) + "\n";
    std::ofstream out(platform::path_from_utf8(*log), std::ios::binary | std::ios::app);
    if (!(out << line)) return {0, "", "cannot write the tool log\n"};
    return {};
}

}  // namespace

ToolResult run_tool(std::string_view tool, const std::vector<std::string>& args, const ToolContext& context) {
    if (iequal(tool, "reg.exe")) return reg(args, context);
    return record(tool, args, context);
}

}  // namespace tinkerly::tools
