/*
 * Feeds literal JSON bodies to parse_manifest and checks the release it returns or the exact error
 * text. Accepted bodies cover both layouts, a `platforms` table and a package at the top level.
 * Refused ones run through a table of body and reason, plus one body built in code because of its
 * depth.
 */
#include "app/update/manifest.hpp"

#include <gtest/gtest.h>

namespace tinkerly::update {
namespace {

TEST(Manifest, PicksThisPlatformOrTheTopLevelPackage) {
    auto listed = parse_manifest(R"({"version":"1.0.0","notes":"n","pub_date":"2026-01-01T00:00:00Z",
        "platforms":{"linux-x86_64":{"url":"https://x/l","signature":"L"},
                     "windows-x86_64":{"url":"https://x/w.msi","signature":"W"}}})");
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(listed->version, "1.0.0");
    EXPECT_EQ(listed->url, "https://x/w.msi");
    EXPECT_EQ(listed->signature, "W");
    EXPECT_EQ(listed->notes, "n");
    EXPECT_EQ(listed->pub_date, "2026-01-01T00:00:00Z");

    // Without `platforms` the top-level url and signature are taken. The unknown member `extra`
    // does no harm, and the absent `notes` stays empty instead of causing an error.
    auto direct = parse_manifest(R"({"version":"1.0.0+7","url":"https://x/s.exe","signature":"S","extra":1})");
    ASSERT_TRUE(direct) << direct.error();
    EXPECT_EQ(direct->url, "https://x/s.exe");
    EXPECT_EQ(direct->semver.build, std::vector<std::string>{"7"});
    EXPECT_FALSE(direct->notes);
}

TEST(Manifest, UnreadableManifests) {
    struct Case {
        const char* body;
        // Only the part after the common prefix; the loop below puts "the update manifest is
        // unreadable: " in front.
        const char* why;
    } cases[] = {
        {R"({"version":"1.0.0","version":"1.0.1","url":"u","signature":"s"})", "duplicate field `version`"},
        {R"({"version":"1.0.0","platforms":{"windows-x86_64":{"url":"a","url":"b","signature":"s"}}})",
         "duplicate field `url`"},
        {R"({"url":"u","signature":"s"})", "`version` is missing"},
        {R"({"version":1,"url":"u","signature":"s"})", "`version` is not a text"},
        {R"({"version":"1.0","url":"u","signature":"s"})", "\"1.0\" is not a semantic version"},
        {R"({"version":"1.0.0","signature":"s"})", "`url` is missing"},
        {R"({"version":"1.0.0","url":"u"})", "`signature` is missing"},
        {R"({"version":"1.0.0","notes":5,"url":"u","signature":"s"})", "`notes` is not a text"},
        {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})",
         "no entry for windows-x86_64"},
        {R"({"version":"1.0.0","platforms":{"windows-x86_64":{"url":"u"}}})",
         "`signature` is missing for windows-x86_64"},
        {R"({"version":"1.0.0","platforms":[]})", "`platforms` is not an object"},
        {R"(["1.0.0"])", "it is not an object"},
        {"<html>", "syntax error while parsing value - invalid literal; last read: '<' at line 1 column 0"},
    };
    // The 53 characters before the brackets open one object, which is level 1. The 255th bracket
    // reaches level 256, and the 256th, at column 53 + 255 = 308 counted from 0, is the first one
    // refused.
    const std::string deep = R"({"version":"1.0.0","url":"u","signature":"s","notes":)" + std::string(100000, '[') +
                             std::string(100000, ']') + "}";
    auto too_deep = parse_manifest(deep);
    ASSERT_FALSE(too_deep);
    EXPECT_EQ(too_deep.error(), "the update manifest is unreadable: nesting deeper than 256 levels at line 1 column 308");
    for (const auto& c : cases) {
        auto release = parse_manifest(c.body);
        ASSERT_FALSE(release) << c.body;
        EXPECT_EQ(release.error(), std::string("the update manifest is unreadable: ") + c.why);
    }
}

}  // namespace
}  // namespace tinkerly::update
