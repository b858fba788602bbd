#pragma once
// UTF-16 text of the Windows calls to and from the UTF-8 text the rest of the program speaks. Another
// program's text may hold an unpaired surrogate: each one becomes U+FFFD, so what comes back is always valid
// UTF-8. Portable, so that it is tested on every build.

#include <string>
#include <string_view>

#include "platform/base/utf8.hpp"

namespace tinkerly::platform {

inline std::string utf8_from_utf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

// Ill-formed UTF-8 is read as U+FFFD first.
inline std::u16string utf16_from_utf8(std::string_view text) {
  const std::string valid = to_valid_utf8(text);
  std::u16string out;
  out.reserve(valid.size());
  const auto* s = reinterpret_cast<const unsigned char*>(valid.data());
  for (std::size_t i = 0; i < valid.size();) {
    char32_t c = s[i];
    std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (length > 1) c &= 0x3F >> (length - 1);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (s[i + k] & 0x3F);
    i += length;
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace tinkerly::platform
