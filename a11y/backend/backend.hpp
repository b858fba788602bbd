#pragma once
// The automation backend: how the driver reads and operates other programs' windows.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "a11y/records/records.hpp"
#include "platform/automation/seam.hpp"

namespace tinkerly::a11y {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool is_trusted() = 0;
  virtual Result<void> open_target(const Target& target) = 0;
  virtual Result<Element> read_window(AppKind kind) = 0;
  virtual Result<void> act_on_element(std::string_view id, Action action, std::optional<std::string_view> value) = 0;
  // Types the router password into a live password field (act_on_element refuses every password field). Only
  // the login op calls it; the secret is never logged or answered.
  virtual Result<void> enter_secret(std::string_view id, std::string_view secret) {
    (void)id;
    (void)secret;
    return a11y_error(code::not_supported, "This backend can't type a password.");
  }
  virtual std::optional<std::pair<double, double>> cursor_position() = 0;
  // Esc is down now, or went down since the previous call (the first call only tells whether it is down).
  virtual bool escape_pressed() = 0;
  virtual std::vector<std::string> user_names() = 0;
  virtual std::optional<std::string> current_window_id() = 0;
  virtual Result<void> focus_window(std::string_view id) = 0;
};

// Starts the UI Automation worker thread "uia" and waits for its start-up. A failed start-up gives a backend
// whose worker-backed operations all answer "Windows UI Automation is not available: ...". The backend's
// destructor ends the worker and joins it.
std::unique_ptr<Backend> win_backend_new(std::shared_ptr<plat::Platform> platform);

}  // namespace tinkerly::a11y
