#pragma once
// settings.json in the application data folder: one JSON object, read and rewritten whole. Saves are
// serialised by one process-wide lock and written through a temporary file that replaces the old one, so a
// reader never sees a half-written file and concurrent saves never drop each other's keys.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "desktop/app_handle.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::shell {

std::expected<std::filesystem::path, std::string> settings_path(const desktop::AppHandle& app);

// The file's object; an empty object when it is missing, unreadable, not JSON or not an object.
Json load_settings(const desktop::AppHandle& app);
Json load_settings_file(const std::filesystem::path& file);

// Under the lock: loads the object, lets `change` edit it (returning false leaves the file alone) and writes
// it back compact. Every failure is silent.
void update_settings_file(const std::filesystem::path& file, const std::function<bool(Json&)>& change);

// Sets tray_promote and tray_entry (null without an entry), keeping every other key.
void save_tray_choice(const desktop::AppHandle& app, bool promoted, const std::optional<std::string>& entry);

// The same, but only while the file still records an acceptance (tray_promote true): a decline saved in the
// meantime wins. Answers whether it saved.
bool save_tray_choice_if_accepted(const desktop::AppHandle& app, const std::string& entry);

// True when the settings hold tray_promote as the boolean true.
bool tray_promotion_accepted(const Json& settings);

}  // namespace tinkerly::shell
