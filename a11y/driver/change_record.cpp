/*
 * Reads and builds the small JSON objects that describe a change. The readers share one lookup
 * that yields a null pointer when there is nothing to read, and they test the JSON type before
 * converting, so a malformed record gives an empty or absent answer. The builders copy the texts
 * they are given, so a record does not depend on the caller's views.
 */
#include "a11y/driver/change_record.hpp"

namespace tinkerly::a11y {
namespace {

// The pointer leads into the record itself, so it holds only while the record lives unchanged. A
// key that stores JSON null is still found.
const Json* find(const Json& record, std::string_view key) {
  if (!record.is_object()) return nullptr;
  auto it = record.find(key);
  return it == record.end() ? nullptr : &*it;
}

}  // namespace

std::string record_text(const Json& record, std::string_view key) {
  return record_optional_text(record, key).value_or(std::string());
}

std::optional<std::string> record_optional_text(const Json& record, std::string_view key) {
  const Json* v = find(record, key);
  if (v && v->is_string()) return v->get<std::string>();
  return std::nullopt;
}

std::optional<bool> record_flag(const Json& record, std::string_view key) {
  const Json* v = find(record, key);
  if (v && v->is_boolean()) return v->get<bool>();
  return std::nullopt;
}

std::optional<std::vector<Json>> record_array(const Json& record, std::string_view key) {
  const Json* v = find(record, key);
  // An empty array gives an empty vector, which callers can tell from an absent key.
  if (v && v->is_array()) return std::vector<Json>(v->begin(), v->end());
  return std::nullopt;
}

Json record_value(const Json& record, std::string_view key) {
  const Json* v = find(record, key);
  return v ? *v : Json(nullptr);
}

Json toggle_record(std::string_view word, std::string_view label, bool on_before) {
  return Json{{"kind", "toggle"}, {"word", std::string(word)}, {"label", std::string(label)}, {"on", on_before}};
}

Json select_record(std::string_view selected_before) {
  return Json{{"kind", "select"}, {"word", "radio"}, {"label", std::string(selected_before)}};
}

Json value_undo_record(std::string_view word, std::string_view label, std::string_view value_before) {
  return Json{{"kind", "value"},
              {"word", std::string(word)},
              {"label", std::string(label)},
              {"value", std::string(value_before)}};
}

// The label is taken as JSON and stored as it comes, so it can be null as well as a text.
Json choose_record(const Json& list_box_label, std::string_view value_before) {
  return Json{{"kind", "choose"}, {"word", "list box"}, {"label", list_box_label}, {"value", std::string(value_before)}};
}

Json path_step(std::string_view word, std::string_view label, Action action) {
  return Json{{"word", std::string(word)}, {"label", std::string(label)}, {"action", std::string(action_word(action))}};
}

Json press_confirm_record(Action action, ElementKind kind, const std::optional<OutlineLine>& line) {
  // The placeholder name "[account]" is not passed on as a label; it becomes empty, as when there
  // is no line.
  std::string label = line && line->name != "[account]" ? line->name : std::string();
  return Json{{"kind", kind == ElementKind::Toggle ? "toggle" : "click"},
              {"word", line ? line->role : std::string()},
              {"label", label},
              {"action", std::string(action_word(action))},
              {"value", nullptr},
              {"on", line && line->toggle != 2 ? Json(line->toggle == 1) : Json(nullptr)},
              {"where", "app"}};
}

}  // namespace tinkerly::a11y
