/*
 * Reads registry values by running reg.exe and parsing what it prints. A query hands its arguments
 * to the tool, then searches the output line by line for a REG_DWORD entry and converts the last
 * word of that line. The text helpers return views into the text they are given, so that text must
 * outlive their results. A failure at any step gives an empty result that does not tell which step
 * failed.
 */
#include "app/shell/registry.hpp"

#include <charconv>

#include "platform/base/utf8.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::shell {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::optional<std::string> run_reg_exe(const std::vector<std::string>& args) {
    auto output = platform::run_and_capture(platform::windows_tool_path("reg.exe"), args);
    if (!output || output->exit_code != 0) return std::nullopt;
    return platform::to_valid_utf8(output->standard_output);
}

std::vector<std::string_view> output_lines(std::string_view output) {
    std::vector<std::string_view> lines;
    // A final LF adds no empty line, but one in the middle does: "a\r\n\nb" gives "a", "" and "b",
    // while "a\n" gives only "a".
    while (!output.empty()) {
        auto lf = output.find('\n');
        std::string_view line = output.substr(0, lf);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        output.remove_prefix(lf + 1);
    }
    return lines;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view last_word(std::string_view line) {
    line = trim(line);
    std::size_t start = line.size();
    while (start > 0 && !is_space(line[start - 1])) --start;
    return line.substr(start);
}

std::optional<std::uint32_t> dword_from_query_output(std::string_view output) {
    for (std::string_view line : output_lines(output)) {
        if (line.find("REG_DWORD") == std::string_view::npos) continue;
        // A line ending in "REG_DWORD    0x10" gives the word "0x10", then "10", which read as
        // hexadecimal is 16. The prefix and a plus sign have to go first because from_chars
        // accepts neither.
        std::string_view word = last_word(line);
        while (word.starts_with("0x")) word.remove_prefix(2);
        if (word.starts_with('+')) word.remove_prefix(1);
        if (word.empty()) return std::nullopt;
        std::uint32_t value = 0;
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
        // The error test refuses values over 32 bits such as "100000000"; the end test refuses
        // words with a bad tail such as "1g".
        if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> reg_query_dword(const RegistryTool& tool, const std::string& key,
                                             const std::string& name) {
    auto output = tool({"query", key, "/v", name});
    if (!output) return std::nullopt;
    return dword_from_query_output(*output);
}

std::optional<std::uint32_t> reg_query_dword(const std::string& key, const std::string& name) {
    return reg_query_dword(RegistryTool(run_reg_exe), key, name);
}

}  // namespace tinkerly::shell
