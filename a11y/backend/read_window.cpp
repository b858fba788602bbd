#include <algorithm>
#include <map>
#include <tuple>

#include "a11y/backend/worker.hpp"
#include "a11y/rules/fold.hpp"
#include "a11y/rules/patterns.hpp"

namespace tinkerly::a11y {

namespace {

std::string name_of(AppKind kind) { return std::string(app_display_name(kind)); }

struct FindContext {
  AppKind kind;
  plat::Hwnd foreground;
  std::optional<std::pair<plat::Hwnd, plat::Pid>> target;
  std::map<plat::Pid, std::string> images;
  UiaWorker& worker;

  const std::string& image(plat::Pid pid) {
    auto it = images.find(pid);
    if (it == images.end()) it = images.emplace(pid, process_image_name(*worker.os, pid).value_or("")).first;
    return it->second;
  }
};

bool core_window_process(UiaWorker& worker, const TopWindow& window, std::string_view image) {
  if (image != "applicationframehost.exe" || window.class_name != "ApplicationFrameWindow") return false;
  auto child = worker.os->find_child_window(window.hwnd, "Windows.UI.Core.CoreWindow");
  if (!child) return false;
  auto pid = worker.os->window_process(*child);
  if (!pid) return false;
  return process_image_name(*worker.os, *pid) == "systemsettings.exe";
}

bool control_panel_gate(FindContext& ctx, const TopWindow& window) {
  auto& w = ctx.worker;
  if (window.hwnd == ctx.foreground && ctx.foreground != w.open_foreground) return true;
  bool unknown = w.known_windows.empty() || !w.known_windows.contains(window.hwnd);
  if (!w.applet_name) return unknown;
  if (unknown) return true;
  auto& shown = CONTROL_PANEL_WINDOWS();
  std::lock_guard lock(shown.mutex);
  for (const auto& [applet, hwnd] : shown.pairs) {
    if (applet == *w.applet_name && hwnd == window.hwnd) return true;
  }
  return false;
}

bool find_target_window(FindContext& ctx, const TopWindow& window) {
  if (ctx.target) {
    if (window.hwnd == ctx.target->first) return true;
    return window.pid == ctx.target->second && window.hwnd == ctx.foreground && is_blank(window.title);
  }
  const std::string& image = ctx.image(window.pid);
  switch (ctx.kind) {
    case AppKind::Settings:
      if (image.size() == 18) return image == "systemsettings.exe";
      return core_window_process(ctx.worker, window, image);
    case AppKind::ControlPanel: {
      if (!control_panel_gate(ctx, window)) return false;
      static constexpr std::string_view hosts[] = {"mmc.exe", "control.exe", "explorer.exe", "rundll32.exe",
                                                   "systemsettings.exe"};
      for (auto h : hosts) {
        if (image == h) return true;
      }
      return core_window_process(ctx.worker, window, image);
    }
    case AppKind::DeviceManager: return image == "mmc.exe";
    case AppKind::Chrome: return image == "chrome.exe";
    case AppKind::Edge: return image == "msedge.exe";
    case AppKind::Firefox: return image == "firefox.exe";
    case AppKind::App:
      return ctx.worker.app_name && exe_matches_app(*ctx.worker.app_name, image, window.title);
    default: return false;
  }
}

bool is_elevated_or_unknown(plat::Os& os, plat::Pid pid) {
  return os.process_elevation(pid) != plat::Elevation::NotElevated;
}

}  // namespace

std::vector<std::string> app_name_words(std::string_view app_name) {
  std::string folded = fold_text(app_name);
  AppNameWords words(folded);
  std::vector<std::string> out;
  while (auto w = words.next_app_name_word()) out.push_back(std::move(*w));
  return out;
}

bool exe_matches_app(std::string_view app_name, std::string_view image_name, std::string_view title) {
  static constexpr std::string_view refused[] = {
      "mmc.exe",        "cmd.exe",           "pwsh.exe",           "chrome.exe",          "msedge.exe",
      "firefox.exe",    "control.exe",       "taskmgr.exe",        "conhost.exe",         "lockapp.exe",
      "consent.exe",    "explorer.exe",      "rundll32.exe",       "powershell.exe",      "searchhost.exe",
      "textinputhost.exe", "systemsettings.exe", "windowsterminal.exe", "shellexperiencehost.exe",
      "startmenuexperiencehost.exe",
  };
  if (image_name.empty()) return false;
  for (auto r : refused) {
    if (image_name == r) return false;
  }
  if (blocked_app_message(image_name)) return false;

  std::string stem = to_lower_full(trim_white(image_name));
  if (stem.size() > 3 && (stem.ends_with(".exe") || stem.ends_with(".app"))) stem.resize(stem.size() - 4);
  stem = std::string(trim_white(stem));

  auto words = app_name_words(app_name);
  bool stem_match = false;
  if (!stem.empty() && !words.empty()) {
    std::size_t pos = 0;
    while (pos < stem.size() && !stem_match) {
      std::size_t start = pos;
      std::size_t p = pos;
      if (!is_letter_or_digit(next_code_point(stem, p))) {
        pos = p;
        continue;
      }
      std::size_t end = pos;
      while (end < stem.size()) {
        std::size_t q = end;
        if (!is_letter_or_digit(next_code_point(stem, q))) break;
        end = q;
      }
      std::string_view run(stem.data() + start, end - start);
      for (const auto& w : words) stem_match = stem_match || w == run;
      pos = end;
    }
  }

  std::string folded_title = fold_text(title);
  std::string folded_name = fold_text(app_name);
  bool title_match = !folded_name.empty() && contains_word(folded_title, folded_name);
  for (const auto& w : words) title_match = title_match || contains_word(folded_title, w);

  if (title_match && !blocked_app_message(title)) return true;
  return stem_match && image_name != "applicationframehost.exe";
}

Result<Element> read_window_job(UiaWorker& worker, AppKind kind) {
  auto& os = *worker.os;
  if (secure_desktop_active(os)) return a11y_error(code::secure_desktop, std::string(msg::secure_desktop));
  FindContext ctx{kind, os.foreground_window(), std::nullopt, {}, worker};
  auto windows = list_top_windows(worker);
  if (!windows) return std::unexpected(windows.error());

  if (worker.target_window) {
    auto it = std::find_if(windows->begin(), windows->end(),
                           [&](const TopWindow& w) { return w.hwnd == *worker.target_window; });
    if (it == windows->end()) return a11y_error(code::no_window, "The " + name_of(kind) + " window is closed.");
    ctx.target = std::pair{it->hwnd, it->pid};
  }

  const TopWindow* chosen = nullptr;
  std::tuple<bool, bool, bool> best{};
  for (const auto& w : *windows) {
    if (!find_target_window(ctx, w)) continue;
    std::tuple<bool, bool, bool> key{
        w.hwnd == ctx.foreground, worker.launched_window && *worker.launched_window == w.hwnd,
        worker.known_windows.empty() || !worker.known_windows.contains(w.hwnd)};
    if (!chosen || key >= best) {
      chosen = &w;
      best = key;
    }
  }
  if (!chosen) return a11y_error(code::no_window, name_of(kind) + " has no window open yet.");
  if (is_elevated_or_unknown(os, chosen->pid)) return a11y_error(code::elevated, std::string(msg::elevated));

  if (!is_blank(chosen->title)) {
    worker.last_read_window = chosen->hwnd;
    if (kind == AppKind::ControlPanel && worker.applet_name) {
      auto& shown = CONTROL_PANEL_WINDOWS();
      std::lock_guard lock(shown.mutex);
      std::erase_if(shown.pairs, [&](const auto& pair) { return pair.first == *worker.applet_name; });
      shown.pairs.emplace_back(*worker.applet_name, chosen->hwnd);
    }
  }

  WalkState walk;
  auto stale_or = [&](const plat::ComError& error) {
    auto mapped = com_error_to_a11y_error(os, error);
    if (mapped.code == code::stale_ref) return A11yError{code::no_window, "The " + name_of(kind) + " window closed."};
    return mapped;
  };

  if (is_browser(kind)) {
    auto condition = worker.automation->create_int_property_condition(plat::Prop::ControlType, 50030);
    if (!condition || !*condition) {
      return std::unexpected(com_error_to_a11y_error(os, condition ? no_object_error() : condition.error()));
    }
    auto doc = chosen->element->find_first_build_cache(plat::TreeScope::Descendants, **condition, *worker.tree_cache);
    if (!doc) return std::unexpected(stale_or(doc.error()));
    if (!*doc) return a11y_error(code::no_window, name_of(kind) + " shows no page yet.");
    std::string title;
    if (auto name = (*doc)->cached(plat::Prop::Name)) {
      if (auto* s = std::get_if<std::string>(&*name)) title = *s;
    }
    std::optional<std::string> address;
    if (auto value = (*doc)->current_pattern(plat::Pat::Value); value && *value) {
      if (auto v = (*value)->current_value()) address = *v;
    }
    auto page = walk_element_tree(*doc, 1, walk, true);
    if (!page) return a11y_error(code::no_window, name_of(kind) + " shows no page yet.");
    page->kind = ElementKind::Group;
    page->name.clear();
    page->value.reset();
    Element window;
    window.id = "w";
    window.name = title;
    window.children.push_back(std::move(*page));
    window.link = address;
    window.kind = ElementKind::Window;
    worker.element_map = std::move(walk.element_map);
    return window;
  }

  auto cached = chosen->element->build_updated_cache(*worker.tree_cache);
  if (!cached) return std::unexpected(stale_or(cached.error()));
  if (!*cached) return std::unexpected(com_error_to_a11y_error(os, no_object_error()));
  auto root = walk_element_tree(*cached, 0, walk, false);
  if (!root) return a11y_error(code::failed, "Could not read the " + name_of(kind) + " window.");
  root->kind = ElementKind::Window;
  worker.element_map = std::move(walk.element_map);
  return std::move(*root);
}

}  // namespace tinkerly::a11y
