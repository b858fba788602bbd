#pragma once
// How a press is judged: before it, whether an app press is refused or must wait for the user; around it, what
// kind of change it is (reversible, irreversible or none) and the record that takes it back; and which changes
// made in a sheet were saved with its Done button.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "a11y/driver/driver.hpp"
#include "a11y/outline/outline_text.hpp"

namespace tinkerly::a11y {

inline constexpr std::string_view change_reversible = "reversible";
inline constexpr std::string_view change_irreversible = "irreversible";
inline constexpr std::string_view change_none = "none";

struct Classification {
  std::string_view word = change_none;
  Json record;  // the restore record, or null
};

// Nothing, the confirm record of a press that can't be taken back, or denied for a purchase.
Result<std::optional<Json>> check_app_press(Action action, const RefEntry& entry);

Classification classify_change(const Driver& driver, std::string_view ref, Action action, const RefEntry& entry);

bool is_harmless_button(const OutlineLine& line);
std::optional<OutlineLine> find_done_button(std::string_view outline);
// The change to record as committed: the pending change when its sheet no longer shows a Done button.
std::optional<std::pair<std::string, std::string>> commit_change(
    const std::optional<std::pair<std::string, std::string>>& pending, std::string_view outline);

std::size_t line_indentation(std::string_view line);
std::optional<OutlineLine> selected_radio_at(std::string_view line, std::size_t indentation);

}  // namespace tinkerly::a11y
