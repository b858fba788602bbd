#include "platform/base/utf8.hpp"

#include <gtest/gtest.h>

namespace tinkerly::platform {
namespace {

TEST(ValidUtf8, ReplacesEachMaximalIllFormedPart) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xFF", R},
        {"a\xC3", "a" + R},                 // cut off at the end
        {"\xE2\x82", R},                    // one replacement for the whole well-formed prefix
        {"\xE2\x82x", R + "x"},
        {"\xF0\x9F\x98", R},
        {"\xED\xA0\x80", R + R + R},        // a surrogate is three bad bytes
        {"\xF4\x90\x80\x80", R + R + R + R},  // beyond U+10FFFF
        {"\xC0\xAF", R + R},                // overlong
        {"\xE0\x80\xAF", R + R + R},
    };
    for (const auto& c : cases) EXPECT_EQ(to_valid_utf8(c.in), c.out) << c.in;
}

TEST(ValidUtf8, AppendEncodesEveryLength) {
    std::string out;
    for (char32_t c : {U'a', U'\u00e9', U'\u20ac', U'\U0001F600'}) append_utf8(out, c);
    EXPECT_EQ(out, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace tinkerly::platform
