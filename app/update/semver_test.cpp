/*
 * Checks parse_semver on one text that uses every part and on a list of malformed ones, then
 * should_offer_update against two fixed running versions.
 */
#include "app/update/semver.hpp"

#include <gtest/gtest.h>

namespace tinkerly::update {
namespace {

TEST(SemVer, ParsesValidAndRefusesInvalidTexts) {
    // Only the first '-' separates, so "x-y" stays whole. "007" is kept as text, since build
    // identifiers may have leading zeros.
    auto v = parse_semver("1.20.3-rc.1.x-y+build.007");
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(v->major, 1u);
    EXPECT_EQ(v->minor, 20u);
    EXPECT_EQ(v->patch, 3u);
    EXPECT_EQ(v->pre_release, (std::vector<std::string>{"rc", "1", "x-y"}));
    EXPECT_EQ(v->build, (std::vector<std::string>{"build", "007"}));

    // "1.2.-3" is cut at the dash, leaving "1.2." with an empty third number. The last text is
    // well formed but overflows 64 bits.
    for (const char* bad : {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.02.3", "1.2.3-", "1.2.3-01",
                            "1.2.3+", "1.2.3-a..b", "1.2.3-a_b", " 1.2.3", "1.2.x", "1.2.-3",
                            "99999999999999999999.0.0"}) {
        auto parsed = parse_semver(bad);
        ASSERT_FALSE(parsed) << bad;
        EXPECT_EQ(parsed.error(), "\"" + std::string(bad) + "\" is not a semantic version");
    }
}

TEST(SemVer, OffersEveryVersionButTheRunningOne) {
    struct Case {
        const char* offered;
        bool offer;
    } cases[] = {
        {"0.9.0", false},      {"0.9.1", true},  {"1.0.0", true},       {"0.8.9", true},  // lower is offered too
        {"0.9.0+b2", true},    {"0.9.0-rc.1", true}, {"0.10.0", true},
    };
    auto current = parse_semver("0.9.0");
    ASSERT_TRUE(current);
    for (const auto& c : cases) {
        auto offered = parse_semver(c.offered);
        ASSERT_TRUE(offered) << c.offered;
        EXPECT_EQ(should_offer_update(*current, *offered), c.offer) << c.offered;
    }
    // With equal numbers, the build text alone decides whether there is an offer.
    auto with_build = parse_semver("0.9.0+b1");
    EXPECT_FALSE(should_offer_update(*with_build, *parse_semver("0.9.0+b1")));
    EXPECT_TRUE(should_offer_update(*with_build, *parse_semver("0.9.0+b2")));
}

}  // namespace
}  // namespace tinkerly::update
