/*
 * Read-only searches over the element tree, the outline's refs and recorded changes. The tree
 * searches walk depth first, parent before children, and hand back pointers into the caller's
 * tree, which must stay alive and unchanged while they are used. Most look-ups report a missing
 * item as an empty result, not an error.
 */
#include "a11y/driver/lookups.hpp"

#include "a11y/outline/outline_text.hpp"
#include "a11y/rules/fold.hpp"

namespace tinkerly::a11y {
namespace {

// Returns a reference in every case; the static null stands in for a missing key or a record that
// isn't an object. A found value lives inside the record, so the record must outlive the
// reference.
const Json& key_or_null(const Json& record, const char* key) {
  static const Json null_value;
  if (!record.is_object()) return null_value;
  auto it = record.find(key);
  return it == record.end() ? null_value : *it;
}

bool find_path(const Element& element, std::string_view id, std::vector<const Element*>& path) {
  path.push_back(&element);
  if (element.id == id) return true;
  for (const auto& child : element.children) {
    if (find_path(child, id, path)) return true;
  }
  // Undoes the push when the id isn't in this subtree, so the path holds only the chain from the
  // root to the match.
  path.pop_back();
  return false;
}

}  // namespace

bool json_same(const Json& a, const Json& b) {
  // Numbers come before the type test because signed and unsigned integers have different Json
  // types yet may be equal. So 1 equals an unsigned 1, but not 1.0.
  if (a.is_number() && b.is_number()) return a.is_number_float() == b.is_number_float() && a == b;
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      // Recurses instead of using ==, which would let 1 and 1.0 pass as equal inside an array or
      // object.
      if (!json_same(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      auto other = b.find(it.key());
      if (other == b.end() || !json_same(*it, *other)) return false;
    }
    return true;
  }
  return a == b;
}

bool change_in_place(const Json& record, std::string_view line) {
  auto parsed = parse_outline_line(line);
  const Json& kind = key_or_null(record, "kind");
  if (!kind.is_string()) return false;
  if (kind == "choose") {
    // For a choice made in a combo the line isn't consulted: the change counts as in place when
    // the value before it was already the chosen label.
    if (key_or_null(record, "combo").is_string()) {
      const Json& before = key_or_null(record, "before");
      return before.is_string() && json_same(before, key_or_null(record, "label"));
    }
    if (!parsed) return false;
    // Either sign is enough, a selected mark or a toggle state of 1. A line that doesn't parse
    // counts as not in place.
    if (parsed->selected) return true;
    return parsed->toggle == 1;
  }
  if (kind == "value") {
    const Json& value = key_or_null(record, "value");
    if (!value.is_string() || !parsed || !parsed->value) return false;
    return *parsed->value == value.get<std::string>();
  }
  return false;
}

std::optional<std::vector<const Element*>> element_path(const Element& tree, std::string_view id) {
  std::vector<const Element*> path;
  if (find_path(tree, id, path)) return path;
  return std::nullopt;
}

void collect_selected_names(const Element& element, std::vector<std::string>& names) {
  // A blank name is left out, but its children are still searched.
  if (element.selected == state_on && !is_blank(element.name)) names.push_back(element.name);
  for (const auto& child : element.children) collect_selected_names(child, names);
}

std::optional<std::string> first_selected_name(const std::vector<const Element*>& elements) {
  for (const Element* element : elements) {
    std::vector<std::string> names;
    collect_selected_names(*element, names);
    if (!names.empty()) return names.front();
  }
  return std::nullopt;
}

// Hands out a copy, so the entry outlives a replaced outline.
std::optional<RefEntry> outline_ref_entry(std::string_view ref, const Outline& outline) {
  auto it = outline.refs.find(std::string(ref));
  if (it == outline.refs.end()) return std::nullopt;
  return it->second;
}

A11yError window_gone_error(const Target& target) {
  std::string name;
  auto kind = static_cast<std::uint8_t>(target.kind);
  if (target.kind == AppKind::App) {
    // An app opened by name is called by that name. Kinds numbered 1 to 7 use their display name,
    // and any other value falls back to "Settings".
    name = target.text;
  } else if (kind >= 1 && kind <= 7) {
    name = std::string(app_display_name(target.kind));
  } else {
    name = "Settings";
  }
  return {code::window_gone, "The " + name + " window the change was made in is closed, so that change went with it."};
}

// Appends to found without clearing it, so several searches can gather into one list. Children of
// a match are searched as well.
void find_elements(const Element& element, const std::function<bool(const Element&)>& test,
                   std::vector<const Element*>& found) {
  if (test(element)) found.push_back(&element);
  for (const auto& child : element.children) find_elements(child, test, found);
}

}  // namespace tinkerly::a11y
