/*
 * Takes a version text apart from the right: the build part first, then the pre-release, then
 * exactly three numbers. A broken rule anywhere gives the same message with the full text in it.
 * The parsed fields feed should_offer_update, which tests for equality and has no notion of newer
 * or older.
 */
#include "app/update/semver.hpp"

#include <charconv>

namespace tinkerly::update {
namespace {

bool is_identifier_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view part) {
    for (char c : part)
        if (c < '0' || c > '9') return false;
    return !part.empty();
}

bool parse_number(std::string_view part, std::uint64_t& out) {
    // A lone "0" passes and "01" does not. from_chars refuses what exceeds 64 bits, such as
    // 99999999999999999999.
    if (!all_digits(part) || (part.size() > 1 && part[0] == '0')) return false;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    return ec == std::errc{} && end == part.data() + part.size();
}

// Dot-separated identifiers; `numeric_rule` forbids leading zeros in all-digit ones (pre-release only).
bool parse_identifiers(std::string_view text, bool numeric_rule, std::vector<std::string>& out) {
    while (true) {
        auto dot = text.find('.');
        std::string_view part = text.substr(0, dot);
        // Catches an empty text as well as a leading, trailing or doubled dot.
        if (part.empty()) return false;
        for (char c : part)
            if (!is_identifier_char(c)) return false;
        if (numeric_rule && all_digits(part) && part.size() > 1 && part[0] == '0') return false;
        out.emplace_back(part);
        if (dot == std::string_view::npos) return true;
        text.remove_prefix(dot + 1);
    }
}

}  // namespace

std::expected<SemVer, std::string> parse_semver(std::string_view text) {
    auto fail = [&] { return std::unexpected("\"" + std::string(text) + "\" is not a semantic version"); };
    SemVer version;
    std::string_view rest = text;
    // The build part goes first because it may contain '-': in "1.2.3+a-b", looking for the dash
    // first would cut inside "a-b".
    auto plus = rest.find('+');
    if (plus != std::string_view::npos) {
        if (!parse_identifiers(rest.substr(plus + 1), false, version.build)) return fail();
        rest = rest.substr(0, plus);
    }
    auto dash = rest.find('-');
    if (dash != std::string_view::npos) {
        if (!parse_identifiers(rest.substr(dash + 1), true, version.pre_release)) return fail();
        rest = rest.substr(0, dash);
    }
    std::uint64_t* numbers[] = {&version.major, &version.minor, &version.patch};
    for (int i = 0; i < 3; ++i) {
        auto dot = rest.find('.');
        if ((i < 2) == (dot == std::string_view::npos)) return fail();
        if (!parse_number(rest.substr(0, dot), *numbers[i])) return fail();
        rest = i < 2 ? rest.substr(dot + 1) : std::string_view{};
    }
    return version;
}

bool should_offer_update(const SemVer& current, const SemVer& offered) { return !(current == offered); }

}  // namespace tinkerly::update
