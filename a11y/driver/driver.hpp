#pragma once
// The state of one automation session: what is open, the outline the service saw last, the refs, the path
// taken and what was changed. Ops read and change it under the session lock only.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "a11y/backend/backend.hpp"
#include "a11y/driver/clock.hpp"
#include "a11y/outline/outline.hpp"
#include "a11y/records/records.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::a11y {

inline constexpr std::string_view DRIVER_OS_NAME = "windows";

// A list box whose value a press may change: its ref, its name and the value it showed.
struct ListBoxContext {
  std::string ref;
  std::string name;
  std::optional<std::string> value;
  friend bool operator==(const ListBoxContext&, const ListBoxContext&) = default;
};

// Changes saved with their sheet's Done button that a session remembers at most (the oldest are forgotten).
inline constexpr std::size_t COMMITTED_CHANGES_LIMIT = 64;

struct Driver {
  Driver(std::unique_ptr<Backend> owned_backend, std::shared_ptr<Clock> time)
      : backend(std::move(owned_backend)), clock(std::move(time)) {
    user_names = backend->user_names();
  }

  std::vector<std::string> user_names;
  std::vector<Json> path;
  std::vector<std::pair<std::string, std::string>> committed_changes;  // (role word, name)
  std::vector<std::string> menu_path;
  std::optional<Target> open_target;
  std::optional<Outline> last_outline;
  std::optional<Element> snapshot;
  std::optional<std::string> pending_commit;
  std::optional<std::pair<std::string, std::string>> pending_commit_change;
  std::optional<ListBoxContext> open_list_box;
  std::chrono::milliseconds settle_wait{200};
  std::chrono::milliseconds window_wait{10000};
  std::chrono::milliseconds read_wait{3000};
  std::unique_ptr<Backend> backend;
  std::string_view os_name = DRIVER_OS_NAME;
  RefRegistry refs;
  std::shared_ptr<std::atomic<bool>> took_control = std::make_shared<std::atomic<bool>>(false);
  bool read_only = false;
  AppKind open_kind = AppKind::None;
  AppKind pending_sheet_kind = AppKind::None;
  std::shared_ptr<Clock> clock;
};

}  // namespace tinkerly::a11y
