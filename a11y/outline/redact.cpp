/*
 * Removes private content from an element tree before it is shown. hide_private_elements walks the
 * descendants depth first, skips message areas and feeds with all they contain, marks fields, and
 * appends what it learns to a list the caller owns. That list and the label flag go by reference
 * through the recursion, so the result depends on document order. Phone numbers come from
 * phone_numbers_in, which starts from pattern matches and then rejects dates and dotted numbers
 * that have another meaning.
 */
#include "a11y/outline/redact.hpp"

#include <utility>

#include "a11y/outline/outline_patterns.hpp"
#include "a11y/outline/text_util.hpp"
#include "a11y/rules/fold.hpp"
#include "a11y/rules/patterns.hpp"

namespace tinkerly::a11y {
namespace {


// Keeps empty parts: "1..2.3" gives four, the second one empty, which the digit check then
// rejects. Empty text gives one empty part.
std::vector<std::string_view> split_at(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

bool all_ascii_digits(std::string_view part) {
  if (part.empty()) return false;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Expects parts that are digits only. The length check comes before the arithmetic, so value stays
// at 999 or less.
bool is_ipv4(const std::vector<std::string_view>& parts) {
  if (parts.size() != 4) return false;
  for (auto part : parts) {
    if (part.size() > 3) return false;
    int value = 0;
    for (char c : part) value = value * 10 + (c - '0');
    if (value > 255) return false;
  }
  return true;
}

// A one-digit first part proves nothing, since "8.800.555.35.35" is a phone number.
// "17.10.34202.233" passes by its five-digit third part.
bool is_version(const std::vector<std::string_view>& parts) {
  if (parts.size() < VERSION_MIN_PARTS) return false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0 && parts[i].size() == 1) return true;
    if (parts[i].size() >= VERSION_BUILD_DIGITS) return true;
  }
  return false;
}

// Addresses and version numbers never write a group with a leading zero; dotted phone numbers do (the Swiss
// "044.123.45.67" would otherwise pass as an IPv4 address).
bool has_leading_zero(std::string_view part) { return part.size() > 1 && part.front() == '0'; }

bool is_dotted_piece_not_phone(std::string_view piece) {
  auto parts = split_at(piece, '.');
  for (auto part : parts) {
    if (!all_ascii_digits(part) || has_leading_zero(part)) return false;
  }
  return is_ipv4(parts) || is_version(parts);
}

// A match may run over the blanks between two addresses ("192.168.1.1 255.255.255.0"): each piece between
// blanks (or no-break spaces) has to be an address or a version number.
bool only_addresses_and_versions(std::string_view match) {
  constexpr std::string_view nbsp = "\xC2\xA0";
  bool any = false;
  std::size_t pos = 0;
  while (pos < match.size()) {
    std::size_t end = pos;
    while (end < match.size() && match[end] != ' ' && match.substr(end, 2) != nbsp) ++end;
    if (end > pos) {
      if (!is_dotted_piece_not_phone(match.substr(pos, end - pos))) return false;
      any = true;
    }
    pos = end;
    // A no-break space is two bytes in UTF-8; a step of one would leave pos inside it and start
    // the next piece with its second byte.
    if (pos < match.size()) pos += match[pos] == ' ' ? 1 : 2;
  }
  return any;
}

bool is_message_area_kind(ElementKind kind) {
  return kind == ElementKind::TextField || kind == ElementKind::Item || kind == ElementKind::Window ||
         kind == ElementKind::Group;
}

}  // namespace

bool is_address_or_version(std::string_view text) { return is_dotted_piece_not_phone(text); }

std::vector<std::string> phone_numbers_in(std::string_view text) {
  std::vector<std::string> found;
  for (auto [offset, length] : PHONE_NUMBER().find_all(text)) {
    std::string_view match = text.substr(offset, length);
    if (DATE_TEXT().matches(match)) continue;
    if (only_addresses_and_versions(match)) continue;
    found.emplace_back(match);
  }
  return found;
}

Element hide_private_elements(Element element, std::vector<std::string>& private_names,
                              bool& after_personal_label) {
  // The children move out so that only the kept ones go back in. The clear() is needed because a
  // moved-from vector has no guaranteed content.
  std::vector<Element> children = std::move(element.children);
  element.children.clear();
  element.children.reserve(children.size());
  for (auto& child : children) {
    if (FEED_ROLE().matches(child.role)) continue;
    if (is_message_area_kind(child.kind) && !is_blank(child.name) && MESSAGE_AREA().matches(child.name)) {
      continue;
    }

    if ((child.kind == ElementKind::Text || child.kind == ElementKind::Heading) && !is_blank(child.name)) {
      if (child.kind == ElementKind::Text && after_personal_label) {
        private_names.emplace_back(trim_white(child.name));
      }
      // Each named text or heading sets the flag anew, so a label covers just the next one. A
      // heading is not collected itself but still ends the label.
      after_personal_label = PERSONAL_FIELD_LABEL().matches(child.name);
    } else if (is_actionable(child.kind)) {
      after_personal_label = false;
    }

    for (auto& number : phone_numbers_in(child.name)) private_names.push_back(std::move(number));
    if (child.value) {
      for (auto& number : phone_numbers_in(*child.value)) private_names.push_back(std::move(number));
    }

    // The flag goes down and comes back up: a label before a group reaches the first text inside
    // it, and a label that ends a group reaches the text after it.
    child = hide_private_elements(std::move(child), private_names, after_personal_label);

    // A search field is spared here, but the card check below still applies to it.
    if (child.kind == ElementKind::TextField && !SEARCH_WORDS().matches(child.name)) child.password = true;
    if ((child.kind == ElementKind::TextField || child.kind == ElementKind::ListBox ||
         child.kind == ElementKind::Text) &&
        CARD_FIELD().matches(child.name)) {
      child.password = true;
      if (child.kind == ElementKind::Text) child.name = "[hidden]";
    }

    element.children.push_back(std::move(child));
  }
  return element;
}

}  // namespace tinkerly::a11y
