#include "app/shell/settings_file.hpp"

#include <mutex>
#include <system_error>

#include "platform/base/json_read.hpp"
#include "platform/files/file.hpp"

namespace tinkerly::shell {
namespace {

// Far larger than anything the application writes; a bigger file is not ours to read.
constexpr std::uintmax_t kMaxSettingsBytes = 1u << 20;

std::mutex& settings_mutex() {
    static std::mutex mutex;
    return mutex;
}

bool write_whole_file(const std::filesystem::path& file, const std::string& text) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    auto out = platform::OutputFile::create(temporary);
    if (!out) return false;
    const bool written = out->write_all(text).has_value() && out->close().has_value();
    // Readers of this process hold the same lock: Windows does not replace a file that is open for reading.
    if (!written || !platform::replace_file(temporary, file)) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

// The caller holds settings_mutex().
Json read_settings_locked(const std::filesystem::path& file) {
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    if (error || size > kMaxSettingsBytes) return Json::object();
    auto in = platform::InputFile::open(file);
    if (!in) return Json::object();
    std::string text;
    char buffer[4096];
    for (;;) {
        auto n = in->read(buffer, sizeof buffer);
        if (!n) return Json::object();
        if (*n == 0) break;
        if (text.size() + *n > kMaxSettingsBytes) return Json::object();
        text.append(buffer, *n);
    }
    auto value = parse_json(text);
    if (!value || !value->is_object()) return Json::object();
    return std::move(*value);
}

}  // namespace

std::expected<std::filesystem::path, std::string> settings_path(const desktop::AppHandle& app) {
    auto folder = app.app_data_dir();
    if (!folder) return std::unexpected(folder.error());
    return *folder / "settings.json";
}

Json load_settings_file(const std::filesystem::path& file) {
    std::lock_guard lock(settings_mutex());
    return read_settings_locked(file);
}

Json load_settings(const desktop::AppHandle& app) {
    auto path = settings_path(app);
    if (!path) return Json::object();
    return load_settings_file(*path);
}

void update_settings_file(const std::filesystem::path& file, const std::function<bool(Json&)>& change) {
    std::lock_guard lock(settings_mutex());
    Json settings = read_settings_locked(file);
    if (!change(settings)) return;
    (void)write_whole_file(file, to_json_text(settings));
}

bool tray_promotion_accepted(const Json& settings) {
    auto it = settings.find("tray_promote");
    // The type is tested before get, which would throw on a value that is not boolean; a missing
    // key or the number 1 counts as not accepted.
    return it != settings.end() && it->is_boolean() && it->get<bool>();
}

void save_tray_choice(const desktop::AppHandle& app, bool promoted, const std::optional<std::string>& entry) {
    auto path = settings_path(app);
    if (!path) return;
    update_settings_file(*path, [&](Json& settings) {
        settings["tray_promote"] = promoted;
        // Without an entry the key is set to null, which clears one stored earlier.
        settings["tray_entry"] = entry ? Json(*entry) : Json(nullptr);
        return true;
    });
}

bool save_tray_choice_if_accepted(const desktop::AppHandle& app, const std::string& entry) {
    auto path = settings_path(app);
    if (!path) return false;
    bool saved = false;
    update_settings_file(*path, [&](Json& settings) {
        // Tested inside the update, under its lock, so no other update in this process can
        // withdraw the choice between the test and the write.
        if (!tray_promotion_accepted(settings)) return false;
        settings["tray_entry"] = entry;
        saved = true;
        return true;
    });
    return saved;
}

}  // namespace tinkerly::shell
