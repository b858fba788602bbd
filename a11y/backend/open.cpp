#include <algorithm>
#include <thread>

#include "a11y/backend/worker.hpp"
#include "a11y/rules/fold.hpp"
#include "a11y/rules/patterns.hpp"
#include "platform/base/utf8.hpp"

namespace tinkerly::a11y {

namespace {

std::string_view browser_exe(AppKind kind) {
  switch (kind) {
    case AppKind::Chrome: return "chrome.exe";
    case AppKind::Edge: return "msedge.exe";
    case AppKind::Firefox: return "firefox.exe";
    default: return "";
  }
}

// An address reaches a browser's command line only when nothing in it can end or add an argument.
std::string guarded_address(const std::optional<std::string>& address) {
  if (!address || address->starts_with('-')) return {};
  std::size_t pos = 0;
  while (pos < address->size()) {
    char32_t c = next_code_point(*address, pos);
    if (c <= 0x20 || (c >= 0x7F && c <= 0x9F) || c == '"' || is_white_space(c)) return {};
  }
  return *address;
}

// Compares folder names like "120.0.2210.91" as versions: numeric parts by value, the rest as text.
bool version_greater(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && is_digit(a[ei])) ++ei;
      while (ej < b.size() && is_digit(b[ej])) ++ej;
      std::string_view na(a.data() + i, ei - i), nb(b.data() + j, ej - j);
      while (na.size() > 1 && na.front() == '0') na.remove_prefix(1);
      while (nb.size() > 1 && nb.front() == '0') nb.remove_prefix(1);
      if (na.size() != nb.size()) return na.size() > nb.size();
      if (na != nb) return na > nb;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return a[i] > b[j];
      ++i;
      ++j;
    }
  }
  return a.size() - i > b.size() - j;
}

Result<void> open_shell_uri(plat::Os& os, const std::string& uri) {
  if (!shell_open(os, uri)) return a11y_error(code::failed, std::string(msg::settings_not_opened));
  return {};
}

void bring_to_front(plat::Os& os, plat::Hwnd hwnd) {
  if (os.is_iconic(hwnd)) os.restore_window(hwnd);
  os.set_foreground_window(hwnd);
}

Result<void> open_program(UiaWorker& worker, const LaunchProgram& launch) {
  auto& os = *worker.os;
  auto root = os.env("SystemRoot");
  if (!root) return a11y_error(code::failed, std::string(msg::no_system_root));
  plat::SpawnSpec spec;
  spec.program = win_path_join(win_path_join(*root, "System32"), launch.program);
  spec.args = launch.args;
  if (launch.program == "mmc.exe") spec.env_add.emplace_back("__COMPAT_LAYER", "RunAsInvoker");
  if (launch.program == "control.exe") {
    std::string joined;
    for (const auto& a : launch.args) joined += (joined.empty() ? "" : " ") + a;
    worker.applet_name = joined;
  }
  auto started = os.spawn(spec);
  if (started.started) return {};
  if (started.error == plat::error_elevation_required) return a11y_error(code::elevated, std::string(msg::elevated));
  return a11y_error(code::failed, "Could not start " + launch.program + ": " + os.system_error_text(started.error));
}

Result<void> open_browser(UiaWorker& worker, const LaunchBrowser& launch) {
  auto& os = *worker.os;
  std::string address = guarded_address(launch.address);
  std::string exe(browser_exe(launch.kind));
  std::string name(app_display_name(launch.kind));
  if (shell_open_with_params(os, exe, address)) return {};
  std::optional<std::string> found;
  for (const char* var : {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"}) {
    auto base = os.env(var);
    if (!base) continue;
    std::vector<std::string> folders = {win_path_join(*base, "Google\\Chrome\\Application"),
                                        win_path_join(*base, "Microsoft\\Edge\\Application"),
                                        win_path_join(*base, "Mozilla Firefox")};
    std::string core = win_path_join(*base, "Microsoft\\EdgeCore");
    if (auto entries = os.list_dir(core)) {
      std::sort(entries->begin(), entries->end(), version_greater);
      for (const auto& e : *entries) folders.push_back(win_path_join(core, e));
    }
    for (const auto& f : folders) {
      std::string candidate = win_path_join(f, exe);
      if (os.is_file(candidate)) {
        found = candidate;
        break;
      }
    }
    if (found) break;
  }
  if (!found) return a11y_error(code::failed, name + " is not installed.");
  plat::SpawnSpec spec;
  spec.program = *found;
  spec.args = {address};
  spec.null_stdio = true;
  auto started = os.spawn(spec);
  if (!started.started) return a11y_error(code::failed, name + " did not open: " + os.system_error_text(started.error));
  return {};
}

Result<void> open_app(UiaWorker& worker, const LaunchApp& launch, const std::vector<TopWindow>& windows) {
  auto& os = *worker.os;
  if (!valid_app_name(launch.name)) return a11y_error(code::bad_request, "That is not an app's name.");
  auto app = find_start_app(os, launch.name);
  if (!app) return std::unexpected(app.error());
  for (const std::string& text : {app->app_id, app->name}) {
    if (auto refusal = blocked_app_message(text)) return a11y_error(code::not_allowed, std::string(*refusal));
  }
  for (const auto& w : windows) {
    if (is_blank(w.title)) continue;
    std::string image = process_image_name(os, w.pid).value_or("");
    if (exe_matches_app(app->name, image, w.title)) {
      worker.launched_window = w.hwnd;
      worker.app_name = app->name;
      bring_to_front(os, w.hwnd);
      return {};
    }
  }
  worker.app_name = app->name;
  return open_shell_uri(os, "shell:AppsFolder\\" + app->app_id);
}

}  // namespace

Launch launch_for(const Target& target) {
  const std::string& text = target.text;
  switch (target.kind) {
    case AppKind::Settings: return LaunchUri{"ms-settings:" + text};
    case AppKind::ControlPanel:
      return LaunchProgram{"control.exe", text.empty() ? std::vector<std::string>{}
                                                       : std::vector<std::string>{"/name", text}};
    case AppKind::DeviceManager: return LaunchProgram{"mmc.exe", {"devmgmt.msc"}};
    case AppKind::App: return LaunchApp{text};
    default: break;
  }
  if (text.starts_with("site:")) return LaunchBrowser{target.kind, "https://" + text.substr(5)};
  if (text.starts_with("router:")) return LaunchBrowser{target.kind, "http://" + text.substr(7)};
  std::string rest = text.empty() ? "" : "/" + text;
  if (target.kind == AppKind::Chrome) return LaunchBrowser{target.kind, "chrome://settings/content" + rest};
  if (target.kind == AppKind::Edge) return LaunchBrowser{target.kind, "edge://settings/content" + rest};
  return LaunchBrowser{target.kind, std::string("about:preferences#privacy")};
}

Result<void> open_target_job(UiaWorker& worker, const Launch& launch) {
  auto windows = list_top_windows(worker);
  if (!windows) return std::unexpected(windows.error());
  worker.known_windows.clear();
  for (const auto& w : *windows) worker.known_windows.insert(w.hwnd);
  worker.open_foreground = worker.os->foreground_window();
  worker.target_window.reset();
  worker.launched_window.reset();
  worker.applet_name.reset();
  return std::visit(
      [&](const auto& l) -> Result<void> {
        using L = std::decay_t<decltype(l)>;
        if constexpr (std::is_same_v<L, LaunchUri>) return open_shell_uri(*worker.os, l.uri);
        else if constexpr (std::is_same_v<L, LaunchProgram>) return open_program(worker, l);
        else if constexpr (std::is_same_v<L, LaunchBrowser>) return open_browser(worker, l);
        else return open_app(worker, l, *windows);
      },
      launch);
}

bool valid_app_name(std::string_view name) {
  std::string_view t = trim_white(name);
  std::size_t count = 0;
  std::size_t pos = 0;
  static constexpr std::u32string_view forbidden = U"/\\:\"<>|*?[]`$%;&{}~";
  while (pos < t.size()) {
    char32_t c = next_code_point(t, pos);
    ++count;
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F) || forbidden.find(c) != std::u32string_view::npos) return false;
  }
  if (count < 1 || count > 60) return false;
  return !t.starts_with('-') && !t.starts_with('.');
}

Result<StartApp> find_start_app(plat::Os& os, std::string_view name) {
  auto root = os.env("SystemRoot");
  if (!root) return a11y_error(code::failed, std::string(msg::no_system_root));
  plat::SpawnSpec spec;
  spec.program = win_path_join(*root, "System32\\WindowsPowerShell\\v1.0\\powershell.exe");
  spec.args = {"-NoProfile", "-NonInteractive", "-Command", std::string(plat::kStartAppsScript)};
  spec.env_add.emplace_back("TINKERLY_APP", std::string(trim_white(name)));
  spec.no_window = true;
  auto run = os.run_capture(spec);
  if (!run.started) {
    return a11y_error(code::failed, "The Start menu's apps could not be listed: " + os.system_error_text(run.error));
  }
  if (run.exit_code == 3) return a11y_error(code::not_found, "No app called " + std::string(name) + " is installed.");
  std::string out = platform::to_valid_utf8(run.out);
  // PowerShell puts a byte-order mark before UTF-8 output; it is not part of the AppID.
  if (out.starts_with("\xEF\xBB\xBF")) out.erase(0, 3);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= out.size() && lines.size() < 2) {
    std::size_t end = out.find('\n', start);
    std::string_view line(out.data() + start, (end == std::string::npos ? out.size() : end) - start);
    if (!is_blank(line)) lines.emplace_back(trim_white(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (run.exit_code == 0 && lines.size() == 2) return StartApp{lines[0], lines[1]};
  return a11y_error(code::failed,
                    "The Start menu's apps could not be listed (exit " + std::to_string(run.exit_code) + ").");
}

}  // namespace tinkerly::a11y
