#pragma once
// Reading the open window (settle wait, credential prompts, private content, outline) and the open and read
// ops built on it.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "a11y/driver/driver.hpp"
#include "a11y/outline/outline.hpp"
#include "a11y/records/records.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::a11y {

struct WindowRead {
  Element window;  // after the private-content pass for browsers and apps, with its title
  Outline outline;
  // The window as the backend read it, before the private-content pass marked fields as private: the fields
  // that really are password fields are only known here.
  Element unredacted;
};

Result<WindowRead> read_target_window(Driver& driver, AppKind kind, std::chrono::milliseconds wait);
Result<WindowRead> open_and_read(Driver& driver, const Target& target, const Json& path);

Result<Json> op_open(Driver& driver, std::string_view app, const std::optional<std::string>& page, const Json& path);
Result<Json> op_read(Driver& driver, bool full);

}  // namespace tinkerly::a11y
