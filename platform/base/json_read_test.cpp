/*
 * Tables of JSON texts go through parse_json, and each case compares one string: the compact dump
 * of the value on success, or the error's text() on failure. The error keeps a byte offset, so
 * text() must be given the same input again to count its line and column. The cases cover the
 * nesting bound, the wording and position of syntax errors, and repeated keys.
 */
#include "platform/base/json_read.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tinkerly {
namespace {

// The brackets balance, so depth alone can make the text fail: two levels give "[[1]]".
std::string nested(std::size_t levels, std::string_view inner = "1") {
    return std::string(levels, '[') + std::string(inner) + std::string(levels, ']');
}

TEST(ParseJson, RefusesNestingBeyondTheBoundAndSaysWhere) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t max_depth;
        std::string outcome;  // the dump of the value, or the error text
    };
    // The column equals the number of bytes before the refused bracket on its line: with a bound
    // of 3, the fourth '[' of "[[[[1]]]]" sits at offset 3. In the run of unclosed '{', the second
    // one stands where a key must be, so the syntax error comes before the depth check.
    const std::vector<Case> cases = {
        {"at the bound", "[[[1]]]", 3, "[[[1]]]"},
        {"one beyond", "[[[[1]]]]", 3, "nesting deeper than 3 levels at line 1 column 3"},
        {"objects count as arrays do", R"({"a":[{"b":{}}]})", 3, "nesting deeper than 3 levels at line 1 column 11"},
        {"siblings do not add up", "[[1],[2],[[3]]]", 3, "[[1],[2],[[3]]]"},
        {"brackets in strings do not count", R"(["[[[[","\"{{{{"])", 1, R"(["[[[[","\"{{{{"])"},
        {"the line of the bracket", "[\n[\n [2]]]", 2, "nesting deeper than 2 levels at line 3 column 1"},
        {"a syntax error before the depth is named first", "[1 2 [[[[[1]]]]]]", 3,
         "syntax error while parsing array - unexpected number literal; expected ']' at line 1 column 3"},
        {"the default bound holds 256 levels", nested(256), 256, nested(256)},
        {"a service's 100000 levels", nested(100000), 256, "nesting deeper than 256 levels at line 1 column 256"},
        {"unclosed 100000 levels", std::string(100000, '{'), 256,
         "syntax error while parsing object key - unexpected '{'; expected string literal at line 1 column 1"},
        {"deep text in a string is a string", "\"" + std::string(100000, '[') + "\"", 256,
         "\"" + std::string(100000, '[') + "\""},
    };
    for (const auto& c : cases) {
        auto parsed = parse_json(c.text, DuplicateKeys::last_wins, c.max_depth);
        EXPECT_EQ(parsed ? parsed->dump() : parsed.error().text(c.text), c.outcome) << c.name;
    }
    // No bound is passed here, so kMaxJsonDepth applies and 300 levels exceed its 256.
    auto deep = parse_json(nested(300));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().kind, JsonReadError::Kind::too_deep);
}

TEST(ParseJson, ReadsWhatTheLibraryReadsAndKeepsItsMessages) {
    struct Case {
        std::string text;
        std::string outcome;
    };
    // Keys come out sorted, so "a" precedes "b" in the dump. The overflow of 1e400 carries no
    // position, so its column is the text's full size, 16.
    const std::vector<Case> cases = {
        {R"({"b":[1,2.5,-3,true,null,"x"],"a":{}})", R"({"a":{},"b":[1,2.5,-3,true,null,"x"]})"},
        {"18446744073709551615", "18446744073709551615"},
        {"  7  ", "7"},
        {"", "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal at line 1 column 0"},
        {R"({"result":tru})", "syntax error while parsing value - invalid literal; last read: '\"result\":tru}' at line 1 column 13"},
        {R"({"result":1} x)", "syntax error while parsing value - invalid literal; last read: '1} x'; expected end of input at line 1 column 13"},
        {R"({"result":1e400})", "number overflow parsing '1e400' at line 1 column 16"},
        {"\"\xFF\"", "syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"\xFF' at line 1 column 1"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_json(c.text);
        EXPECT_EQ(parsed ? parsed->dump() : parsed.error().text(c.text), c.outcome) << c.text;
        // Refused texts are skipped because Json::parse would throw on them.
        if (parsed) {
            EXPECT_EQ(*parsed, Json::parse(c.text)) << c.text;
        }
    }
}

TEST(ParseJson, DuplicateKeysAreRefusedOnlyWhenAsked) {
    // By default the second "k" gets the same slot as the first, so 2 overwrites 1.
    const std::string twice = R"({"a":{"k":1,"k":2}})";
    auto kept = parse_json(twice);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->dump(), R"({"a":{"k":2}})");

    auto refused = parse_json(twice, DuplicateKeys::refuse);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, JsonReadError::Kind::duplicate_key);
    EXPECT_EQ(refused.error().text(twice), "duplicate field `k`");

    // The same key in different objects is no duplicate.
    auto apart = parse_json(R"({"k":{"k":[{"k":1},{"k":2}]}})", DuplicateKeys::refuse);
    // Keys are compared only within the innermost open object.
    ASSERT_TRUE(apart);
    EXPECT_EQ(apart->dump(), R"({"k":{"k":[{"k":1},{"k":2}]}})");
}

}  // namespace
}  // namespace tinkerly
