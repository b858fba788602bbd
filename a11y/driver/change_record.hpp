#pragma once
// Change records: the restore record an act answers after a change (so undo and check can find the setting
// again) and the confirm record of a change that waits for the user. Both travel to the service and come back,
// so every reader takes a missing key, or one of another JSON type, as empty or absent.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "a11y/outline/outline_text.hpp"
#include "a11y/records/records.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::a11y {

// A navigation path holds at most this many steps.
inline constexpr std::size_t PATH_STEP_LIMIT = 12;

// The text of a key; "" when the record is no object or the key is missing or not a text.
std::string record_text(const Json& record, std::string_view key);
// The text of a key, or absent.
std::optional<std::string> record_optional_text(const Json& record, std::string_view key);
// A JSON bool, or absent.
std::optional<bool> record_flag(const Json& record, std::string_view key);
// The items of an array key, or absent.
std::optional<std::vector<Json>> record_array(const Json& record, std::string_view key);
// The value of a key; null when missing (and for a record that is no object).
Json record_value(const Json& record, std::string_view key);

Json toggle_record(std::string_view word, std::string_view label, bool on_before);
Json select_record(std::string_view selected_before);
Json value_undo_record(std::string_view word, std::string_view label, std::string_view value_before);
Json choose_record(const Json& list_box_label, std::string_view value_before);

// {"word", "label", "action"} of one navigating press.
Json path_step(std::string_view word, std::string_view label, Action action);

// The confirm record of a press that can't be taken back: "click" (or "toggle" for a switch) with the line's
// role word, name and on/off state, "value" null and "where" "app".
Json press_confirm_record(Action action, ElementKind kind, const std::optional<OutlineLine>& line);

}  // namespace tinkerly::a11y
