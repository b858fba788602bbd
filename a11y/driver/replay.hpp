#pragma once
// Opening again the place a change record names (the app, the page, the same window while it exists, the
// navigation path), so that undo and check find the record's element in the last outline.

#include "a11y/driver/driver.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::a11y {

struct Replayed {
  Target target;
  // The element was shown right after opening although the record carries a path (the path was not walked).
  bool found_at_once = false;
};

Result<Replayed> replay_change(Driver& driver, const Json& record);

}  // namespace tinkerly::a11y
