/*
 * Turns a tree of UI elements into indented text and a map from refs such as b1 to what can be
 * done with them. Names are settled first on a copy of the tree, because labels, merging and
 * skipping all compare names. One OutlineBuilder then goes through the walk and carries the lines,
 * the limits and the text that may label the next control. Lines taken back are blanked, not
 * erased, so stored indexes stay valid until the text is joined. The registry comes from the
 * caller, and passing it again keeps refs stable between renderings.
 */
#include "a11y/outline/outline.hpp"

#include <unicode/uchar.h>

#include <array>
#include <utility>

#include "a11y/outline/outline_patterns.hpp"
#include "a11y/outline/text_util.hpp"
#include "a11y/rules/fold.hpp"
#include "platform/base/utf8.hpp"

namespace tinkerly::a11y {
namespace {

using outline::char_count;
using outline::collapse_ws;
using outline::first_chars;

// ---------------------------------------------------------------------------------------------------------
// Quoting

// User names folded once per rendering; names too short to look for are left out here.
std::vector<std::string> fold_user_names(const std::vector<std::string>& user_names) {
  std::vector<std::string> folded;
  folded.reserve(user_names.size());
  for (const auto& name : user_names) {
    std::string f = fold_text(name);
    if (char_count(f) >= MIN_USER_NAME_CHARS) folded.push_back(std::move(f));
  }
  return folded;
}

// One hit is enough for quote_folded to replace the entire text, not just the matching word.
bool names_account(const std::vector<std::string>& folded_user_names, std::string_view text) {
  std::string folded = fold_text(text);
  if (EMAIL_ADDRESS().matches(folded) || ACCOUNT_NAME().matches(folded)) return true;
  for (const auto& name : folded_user_names) {
    if (contains_word(folded, name)) return true;
  }
  return false;
}

std::string quote_folded(const std::vector<std::string>& folded_user_names, std::string_view text,
                         std::size_t limit) {
  // The check sees the full text before it is cut, so a name beyond the limit still hides it. The
  // result has no quotes, which sets it apart from an element whose name is literally "[account]".
  if (names_account(folded_user_names, text)) return "[account]";
  std::string collapsed = collapse_ws(text);
  std::string shown(first_chars(collapsed, limit));
  for (char& c : shown) {
    if (c == '"') c = '\'';
  }
  std::string out;
  // Room for two quotes and the three UTF-8 bytes of the ellipsis.
  out.reserve(shown.size() + 5);
  out.push_back('"');
  out += shown;
  // Swapping quotes replaces one byte with one byte, so a shorter size can only come from the cut.
  if (shown.size() < collapsed.size()) out += "…";
  out.push_back('"');
  return out;
}

// ---------------------------------------------------------------------------------------------------------
// Label normalisation

struct NameWord {
  std::string_view word;
  std::string_view name;
};
constexpr std::array<NameWord, 17> NAME_WORDS = {{
    {"close", "Close"},   {"minimize", "Minimize"}, {"minimise", "Minimize"}, {"maximize", "Maximize"},
    {"zoom", "Zoom"},     {"fullscreen", "Full screen"}, {"back", "Back"},     {"forward", "Forward"},
    {"search", "Search"}, {"help", "Help"},         {"add", "Add"},           {"remove", "Remove"},
    {"delete", "Remove"}, {"more", "More"},         {"info", "Info"},         {"share", "Share"},
    {"refresh", "Refresh"},
}};

using platform::append_utf8;

bool is_upper(char32_t c) { return u_isupper(static_cast<UChar32>(c)) != 0; }
bool is_lower(char32_t c) { return u_islower(static_cast<UChar32>(c)) != 0; }

// Splits an automation id such as "BackButton" or "HTMLView" into lower-case words.
std::vector<std::string> role_words_of(std::string_view role) {
  std::vector<char32_t> cps;
  for (std::size_t pos = 0; pos < role.size();) cps.push_back(next_code_point(role, pos));
  std::vector<std::string> words;
  std::string word;
  auto end_word = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    // A moved-from string has no promised content, so it is emptied before the next word.
    word.clear();
  };
  for (std::size_t i = 0; i < cps.size(); ++i) {
    char32_t c = cps[i];
    if (!is_letter_or_digit(c)) {
      end_word();
      continue;
    }
    // A capital starts a word after a small letter, as in BackButton, or when it ends a run of
    // capitals and a small letter follows: in HTMLView the break falls before V, giving "html" and
    // "view". After a digit there is no break, so Tab2Close stays one word.
    if (!word.empty() && i > 0 && is_upper(c)) {
      char32_t prev = cps[i - 1];
      bool next_lower = i + 1 < cps.size() && is_lower(cps[i + 1]);
      if (is_lower(prev) || (is_upper(prev) && next_lower)) end_word();
    }
    append_utf8(word, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
  }
  end_word();
  return words;
}

std::string derived_name(std::string_view role) {
  auto words = role_words_of(role);
  // The two-word form is looked for across the whole role first, so CloseFullScreenButton gives
  // "Full screen" and not "Close". After that the earliest role word found in the table wins, and
  // no match leaves the name empty.
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i] == "full" && words[i + 1] == "screen") return "Full screen";
  }
  for (const auto& w : words) {
    for (const auto& entry : NAME_WORDS) {
      if (entry.word == w) return std::string(entry.name);
    }
  }
  return {};
}

bool is_control_kind(ElementKind kind) {
  return kind == ElementKind::Toggle || kind == ElementKind::ListBox || kind == ElementKind::Slider;
}

// An item's name goes to its unnamed toggles, list boxes and sliders, also through nested groups.
void lend_name_to_controls(std::vector<Element>& children, const std::string& name) {
  for (auto& child : children) {
    if (is_control_kind(child.kind) && is_blank(child.name)) {
      child.name = name;
    } else if (child.kind == ElementKind::Group) {
      // Only groups are entered. A control under a nested item is left for that item to name.
      lend_name_to_controls(child.children, name);
    }
  }
}

// A wrapper and an inner element with the same trimmed name would read as two lines for one thing.
// A toggle, list box or slider joins only a parent of its own kind; otherwise the item "Airplane
// mode" would swallow its toggle.
bool merges_into(const Element& parent, const Element& child) {
  if (!is_actionable(parent.kind) || !is_actionable(child.kind)) return false;
  if (is_control_kind(child.kind) && child.kind != parent.kind) return false;
  if (is_blank(parent.name)) return false;
  return trim_white(child.name) == trim_white(parent.name);
}

// What the parent already has wins. The id and the actions move together, because an action must
// be sent to the element that offers it. One password flag is enough to hide the value of the
// merged element.
void merge_child(Element& parent, Element& child) {
  if (parent.actions.empty() && !child.actions.empty()) {
    parent.id = child.id;
    parent.actions = child.actions;
  }
  if (parent.toggle == state_none) parent.toggle = child.toggle;
  if (parent.expand == state_none) parent.expand = child.expand;
  if (parent.selected == state_none) parent.selected = child.selected;
  if (!parent.value) parent.value = child.value;
  parent.password = parent.password || child.password;
}

// The order matters: children are finished first, an unnamed item then borrows the name of its
// first named child item, lends it to its controls, and merging comes last because it compares
// names. An unnamed item around the item "TV" thus becomes "TV" and absorbs the child.
void normalise(Element& element) {
  if (is_actionable(element.kind) && is_blank(element.name)) element.name = derived_name(element.role);
  for (auto& child : element.children) normalise(child);
  if (element.kind == ElementKind::Item && is_blank(element.name)) {
    for (const auto& child : element.children) {
      if (child.kind == ElementKind::Item && !is_blank(child.name)) {
        element.name = child.name;
        break;
      }
    }
  }
  if (element.kind == ElementKind::Item && !is_blank(element.name)) {
    lend_name_to_controls(element.children, element.name);
  }
  std::vector<Element> rebuilt;
  rebuilt.reserve(element.children.size());
  for (auto& child : element.children) {
    if (merges_into(element, child)) {
      merge_child(element, child);
      // The merged child's own children take its place in the order, so nothing below it is lost.
      for (auto& grandchild : child.children) rebuilt.push_back(std::move(grandchild));
    } else {
      rebuilt.push_back(std::move(child));
    }
  }
  element.children = std::move(rebuilt);
}

// ---------------------------------------------------------------------------------------------------------
// Rendering

struct PendingLabel {
  std::size_t index;
  std::size_t level;
  std::string text;
};

struct GroupLine {
  std::size_t index;
  std::size_t level;
};

struct OutlineBuilder {
  std::vector<std::string> lines;  // a removed line stays as an empty entry
  std::optional<PendingLabel> pending_label;
  std::vector<GroupLine> groups;
  std::size_t element_lines = 0;
  // Bytes of the lines added, with indentation and newline; lines blanked later stay counted.
  std::size_t element_bytes = 0;
  std::size_t not_shown = 0;
  // Starts as the window's name. An element that is not actionable and repeats it gets no line.
  std::string last_name;
  OutlineLimits limits;
  std::vector<std::string> folded_user_names;
  RefMap refs;
  // Borrowed from the caller and set before the walk, since ref_for needs it.
  RefRegistry* registry = nullptr;
};

std::size_t line_level(std::string_view line) {
  std::size_t spaces = 0;
  while (spaces < line.size() && line[spaces] == ' ') ++spaces;
  return spaces / 2;
}

// Descendants that would have produced a line: actionable ones and named ones.
std::size_t count_not_shown(const std::vector<Element>& children) {
  std::size_t count = 0;
  for (const auto& child : children) {
    if (is_actionable(child.kind) || !is_blank(child.name)) ++count;
    count += count_not_shown(child.children);
  }
  return count;
}

std::string ref_for(RefRegistry& registry, const Element& element) {
  // A known id gets its old ref back. New numbers run per letter, so the first button is b1 and
  // the first toggle c1, and both maps are filled to allow lookup either way.
  if (auto found = registry.ref_by_id.find(element.id); found != registry.ref_by_id.end()) return found->second;
  char letter = ref_letter(element.kind).value_or('?');
  std::uint32_t number = ++registry.ref_counters[letter];
  std::string ref = letter + std::to_string(number);
  registry.ref_by_id[element.id] = ref;
  registry.id_by_ref[ref] = element.id;
  return ref;
}

std::string actionable_line(const OutlineBuilder& b, const std::string& ref, const Element& element) {
  std::string line = "[" + ref + "] ";
  line += role_word(element.kind);
  line += ' ';
  line += quote_folded(b.folded_user_names, element.name, ELEMENT_NAME_LIMIT);
  if (element.toggle == state_on) line += " on";
  if (element.toggle == state_off) line += " off";
  if (element.expand == state_on) line += " expanded";
  if (element.expand == state_off) line += " collapsed";
  if (element.selected == state_on) line += " selected";
  // The password flag is tested before the value, so the value is neither read nor hinted at, even
  // when there is none.
  if (element.password) {
    line += " = [hidden]";
  } else if (element.value) {
    std::string_view value = trim_white(*element.value);
    // A value that only repeats the name is left out.
    if (!value.empty() && value != trim_white(element.name)) {
      line += " = ";
      line += quote_folded(b.folded_user_names, value, VALUE_LIMIT);
    }
  }
  if (element.disabled) line += " (disabled)";
  return line;
}

std::string plain_line(const OutlineBuilder& b, const Element& element) {
  switch (element.kind) {
    case ElementKind::Text:
      return "text " + quote_folded(b.folded_user_names, element.name, TEXT_LIMIT);
    case ElementKind::Heading:
      return "heading " + quote_folded(b.folded_user_names, element.name, HEADING_LIMIT);
    default:
      return std::string(role_word(element.kind)) + " " +
             quote_folded(b.folded_user_names, element.name, GROUP_LABEL_LIMIT) + ":";
  }
}

void render_children(OutlineBuilder& b, Element& element, std::size_t depth, std::size_t level);

// Renders one element and its subtree into the builder.
void render_element_line(OutlineBuilder& b, Element& element, std::size_t depth, std::size_t level) {
  if (depth > b.limits.max_depth) return;

  const bool actionable = is_actionable(element.kind);
  if (actionable) {
    // An actionable element uses up the waiting label whether it fits or not, so a text can name
    // only the next control. It fits at the same level when the control is unnamed or has the same
    // name; the text line is then blanked and no longer counts towards max_elements.
    std::optional<PendingLabel> label = std::exchange(b.pending_label, std::nullopt);
    if (label && label->level == level &&
        (is_blank(element.name) || trim_white(element.name) == trim_white(label->text))) {
      b.lines[label->index].clear();
      --b.element_lines;
      element.name = label->text;
    }
  }

  std::string line;
  if (actionable) {
    if (is_blank(element.name)) {
      render_children(b, element, depth, level);
      return;
    }
    std::string ref = ref_for(*b.registry, element);
    line = actionable_line(b, ref, element);
    // Stored before the indentation is added, so the entry's line begins with the bracketed ref.
    b.refs[ref] = RefEntry{element.actions, line, element.password, element.kind};
  } else {
    if (is_blank(element.name) || trim_white(element.name) == trim_white(b.last_name)) {
      render_children(b, element, depth, level);
      return;
    }
    line = plain_line(b, element);
  }

  // The limits are tested before a line is added, so the line that crosses max_chars is still
  // shown. Returning here skips the subtree, which is why its descendants are counted now.
  if (b.element_lines >= b.limits.max_elements || b.element_bytes >= b.limits.max_chars) {
    b.not_shown += 1 + count_not_shown(element.children);
    return;
  }

  line.insert(0, 2 * level, ' ');

  if (element.kind == ElementKind::Text) {
    // Looks back for the same text under the same parent. A line at a lower level ends the search,
    // so two groups may each show the same text.
    for (std::size_t i = b.lines.size(); i-- > 0;) {
      const std::string& earlier = b.lines[i];
      if (earlier.empty()) continue;
      std::size_t earlier_level = line_level(earlier);
      if (earlier_level < level) break;
      if (earlier_level == level && earlier == line) return;
    }
  }

  b.element_bytes += line.size() + 1;
  ++b.element_lines;

  // Taken before the push, this is the position the line is about to get.
  std::size_t index = b.lines.size();
  switch (element.kind) {
    case ElementKind::Text:
      b.pending_label = PendingLabel{index, level, std::string(trim_white(element.name))};
      break;
    case ElementKind::Heading:
      // A heading, like a group or window below, separates a text from the controls after it, so
      // the label is dropped.
      b.pending_label.reset();
      break;
    case ElementKind::Window:
    case ElementKind::Group:
      b.pending_label.reset();
      b.groups.push_back(GroupLine{index, level});
      break;
    default:
      break;
  }

  b.lines.push_back(std::move(line));
  b.last_name = element.name;
  render_children(b, element, depth, level + 1);
}

// Children of an element that produced a line go one level deeper; children of one that did not stay at the
// element's level. Either way they are one step deeper in the tree.
void render_children(OutlineBuilder& b, Element& element, std::size_t depth, std::size_t level) {
  for (auto& child : element.children) render_element_line(b, child, depth + 1, level);
}

void remove_empty_groups(OutlineBuilder& b) {
  // Going backwards clears inner groups before outer ones: once "More details" is blank, "Details"
  // has no deeper line after it and goes too.
  for (auto group = b.groups.rbegin(); group != b.groups.rend(); ++group) {
    const std::string* next = nullptr;
    for (std::size_t i = group->index + 1; i < b.lines.size(); ++i) {
      if (!b.lines[i].empty()) {
        next = &b.lines[i];
        break;
      }
    }
    if (next == nullptr || line_level(*next) <= group->level) b.lines[group->index].clear();
  }
}

}  // namespace

std::optional<std::string> RefRegistry::lookup_ref(std::string_view ref) const {
  auto found = id_by_ref.find(std::string(ref));
  if (found == id_by_ref.end()) return std::nullopt;
  return found->second;
}

std::string quote_name(const std::vector<std::string>& user_names, std::string_view text, std::size_t limit) {
  return quote_folded(fold_user_names(user_names), text, limit);
}

// The tree is taken by value, so the caller's elements keep their names and children.
Element element_label(Element tree) {
  normalise(tree);
  return tree;
}

std::string overflow_line(std::size_t not_shown) {
  return "… " + std::to_string(not_shown) + " more elements not shown: scroll, or open the page they are on.";
}

Outline render_outline(const Element& window, RefRegistry& registry, const OutlineLimits& limits,
                       const std::vector<std::string>& user_names) {
  Element copy = element_label(window);

  OutlineBuilder b;
  b.limits = limits;
  b.registry = &registry;
  b.folded_user_names = fold_user_names(user_names);
  b.last_name = copy.name;

  std::string window_line = "window";
  if (!is_blank(copy.name)) {
    window_line += ' ';
    window_line += quote_folded(b.folded_user_names, copy.name, WINDOW_TITLE_LIMIT);
  }
  b.lines.push_back(std::move(window_line));

  // The top children start at level 0, in line with the window line and not indented under it.
  for (auto& child : copy.children) render_element_line(b, child, 0, 0);

  remove_empty_groups(b);
  if (b.not_shown > 0) b.lines.push_back(overflow_line(b.not_shown));

  Outline out;
  std::size_t size = 0;
  for (const auto& line : b.lines) size += line.empty() ? 0 : line.size() + 1;
  out.text.reserve(size);
  for (const auto& line : b.lines) {
    if (line.empty()) continue;
    out.text += line;
    out.text.push_back('\n');
  }
  out.refs = std::move(b.refs);
  return out;
}

}  // namespace tinkerly::a11y
