/*
 * Converts UTF-8 into UTF-16 cut to a buffer's size, and doubles ampersands in menu texts; both
 * functions return new strings and share no state.
 */
#include "desktop/tray/tray_text.hpp"

#include "platform/base/utf16.hpp"

namespace tinkerly::desktop {

std::u16string fit_utf16(std::string_view text, std::size_t units) {
    std::u16string wide = platform::utf16_from_utf8(text);
    if (units == 0) return {};
    if (wide.size() <= units - 1) return wide;
    std::size_t keep = units - 1;
    // With keep at 63 and a first half at index 62, keep drops to 62.
    if (keep > 0 && wide[keep - 1] >= 0xD800 && wide[keep - 1] <= 0xDBFF) --keep;
    wide.resize(keep);
    return wide;
}

std::string literal_menu_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&') out.push_back('&');
        out.push_back(c);
    }
    return out;
}

}  // namespace tinkerly::desktop
