#pragma once
// Semantic versions (major.minor.patch, pre-release and build identifiers), strictly as the 2.0.0 rules
// write them: no leading "v", no leading zeros in numbers.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tinkerly::update {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;
    std::vector<std::string> build;

    bool operator==(const SemVer&) const = default;
};

// Fails with a sentence naming the text.
std::expected<SemVer, std::string> parse_semver(std::string_view text);

// Any difference counts, build metadata included, and a lower version is offered too: only the running
// version itself is not.
bool should_offer_update(const SemVer& current, const SemVer& offered);

}  // namespace tinkerly::update
