/*
 * Turns UTF-8 into code points and back, and trims and upper-cases text with ICU's character data.
 * Trimming decodes the text, drops white space at both ends and encodes the rest, so ill-formed
 * bytes come out as U+FFFD. Upper-casing goes through UTF-16 instead. Lengths are passed to ICU as
 * int32_t, so a text must stay below 2 GiB.
 */
#include "app/report/text.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

namespace tinkerly::report {

std::vector<char32_t> code_points(std::string_view text) {
    std::vector<char32_t> out;
    // One code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto n = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < n) {
        UChar32 c;
        // Moves i past the sequence it read, so the loop ends even on ill-formed input, where c is
        // negative.
        U8_NEXT(s, i, n, c);
        out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return out;
}

// Expects a valid code point and does not check it. U+20AC takes the three-byte branch and gives
// E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

std::string trim_white_space(std::string_view text) {
    auto cps = code_points(text);
    std::size_t b = 0, e = cps.size();
    while (b < e && is_white_space(cps[b])) ++b;
    while (e > b && is_white_space(cps[e - 1])) --e;
    std::string out;
    for (std::size_t i = b; i < e; ++i) append_utf8(out, cps[i]);
    return out;
}

std::string to_upper(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    const auto n = static_cast<int32_t>(text.size());
    // With no buffer this only measures and leaves an overflow status, so status is reset before
    // the call that writes. The later conversions work the same way.
    u_strFromUTF8WithSub(nullptr, 0, &length, text.data(), n, 0xFFFD, nullptr, &status);
    std::u16string wide(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(wide.data(), length, nullptr, text.data(), n, 0xFFFD, nullptr, &status);
    // A buffer filled exactly, without a terminator, is only a warning and passes this test.
    if (U_FAILURE(status)) return std::string(text);

    // Full case mapping can lengthen the text (ß -> SS); ask for the size first.
    status = U_ZERO_ERROR;
    int32_t upper_length = u_strToUpper(nullptr, 0, wide.data(), length, "", &status);
    std::u16string upper(static_cast<std::size_t>(upper_length), u'\0');
    status = U_ZERO_ERROR;
    u_strToUpper(upper.data(), upper_length, wide.data(), length, "", &status);
    if (U_FAILURE(status)) return std::string(text);

    status = U_ZERO_ERROR;
    int32_t out_length = 0;
    u_strToUTF8(nullptr, 0, &out_length, upper.data(), upper_length, &status);
    std::string out(static_cast<std::size_t>(out_length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), out_length, nullptr, upper.data(), upper_length, &status);
    if (U_FAILURE(status)) return std::string(text);
    return out;
}

}  // namespace tinkerly::report
