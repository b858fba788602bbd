#pragma once
#include <string>
#include <string_view>

namespace tinkerly::platform {

// Appends one code point as UTF-8.
inline void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Copies `bytes`, replacing every ill-formed UTF-8 sequence by U+FFFD, one per maximal ill-formed subpart
// (the replacement practice of the Unicode standard, as browsers and Python do it).
inline std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        std::size_t length = 0;                  // bytes the sequence needs
        unsigned char low = 0x80, high = 0xBF;   // allowed range of the second byte
        if (lead < 0x80) length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        std::size_t valid = length == 0 ? 0 : 1;  // how many bytes of the sequence are well formed
        while (valid > 0 && valid < length && i + valid < n) {
            const unsigned char c = s[i + valid];
            const bool ok = valid == 1 ? (c >= low && c <= high) : (c & 0xC0) == 0x80;
            if (!ok) break;
            ++valid;
        }
        if (length > 0 && valid == length) {
            out.append(bytes.substr(i, length));
        } else {
            out += "\xEF\xBF\xBD";
        }
        i += valid == 0 ? 1 : valid;
    }
    return out;
}

}  // namespace tinkerly::platform
