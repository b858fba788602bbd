#pragma once
// The private-content pass run on browser and app windows before they are rendered: message areas and feeds
// are dropped, fields whose content must not show are marked, and texts that identify the user are collected
// so that the outline shows [account] wherever they appear.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "a11y/records/records.hpp"

namespace tinkerly::a11y {

// A dotted run of digits with at least this many parts can be a version number ("10.0.19045.3803").
inline constexpr std::size_t VERSION_MIN_PARTS = 3;
// A part this long is a build number: dotted phone numbers group their digits in at most four.
inline constexpr std::size_t VERSION_BUILD_DIGITS = 5;

// True for a dotted IPv4 address (four parts of 1-3 digits, each at most 255) or a version number (at least
// VERSION_MIN_PARTS dotted parts, and a one-digit part after the first or a part of VERSION_BUILD_DIGITS or
// more digits), in both cases only when no part has a leading zero. Such texts look like phone numbers but are
// not private.
bool is_address_or_version(std::string_view text);

// Every phone number in the text, left to right: the PHONE_NUMBER matches that are neither a date nor made
// only of addresses and version numbers.
std::vector<std::string> phone_numbers_in(std::string_view text);

// Filters and marks the descendants of `element` (never the element itself). `private_names` is appended to;
// `after_personal_label` carries, in document order, whether the last text or heading was a personal label.
Element hide_private_elements(Element element, std::vector<std::string>& private_names,
                              bool& after_personal_label);

}  // namespace tinkerly::a11y
