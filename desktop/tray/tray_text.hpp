#pragma once
// Texts as the Windows notification area takes them: UTF-16 in fixed-size buffers, and menu items in which
// "&" marks an access key.
#include <cstddef>
#include <string>
#include <string_view>

namespace tinkerly::desktop {

// Buffer sizes of the notification-icon record, in UTF-16 units with the terminating zero.
inline constexpr std::size_t kTooltipUnits = 128;
inline constexpr std::size_t kBalloonTitleUnits = 64;
inline constexpr std::size_t kBalloonBodyUnits = 256;

// `text` in UTF-16, cut so that it and a terminating zero fit `units`; never between the two halves of a
// surrogate pair. Ill-formed UTF-8 becomes U+FFFD.
std::u16string fit_utf16(std::string_view text, std::size_t units);

// A menu item's text shown as given: every "&" doubled, so none becomes an access key.
std::string literal_menu_text(std::string_view text);

}  // namespace tinkerly::desktop
