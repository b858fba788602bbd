#include "app/shell/settings_file.hpp"

#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "platform/base/json_read.hpp"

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
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace

std::expected<std::filesystem::path, std::string> settings_path(const desktop::AppHandle& app) {
    auto folder = app.app_data_dir();
    if (!folder) return std::unexpected(folder.error());
    return *folder / "settings.json";
}

Json load_settings_file(const std::filesystem::path& file) {
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    if (error || size > kMaxSettingsBytes) return Json::object();
    std::ifstream in(file, std::ios::binary);
    if (!in) return Json::object();
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto value = parse_json(text);
    if (!value || !value->is_object()) return Json::object();
    return std::move(*value);
}

Json load_settings(const desktop::AppHandle& app) {
    auto path = settings_path(app);
    if (!path) return Json::object();
    return load_settings_file(*path);
}

void update_settings_file(const std::filesystem::path& file, const std::function<bool(Json&)>& change) {
    std::lock_guard lock(settings_mutex());
    Json settings = load_settings_file(file);
    if (!change(settings)) return;
    (void)write_whole_file(file, to_json_text(settings));
}

bool tray_promotion_accepted(const Json& settings) {
    auto it = settings.find("tray_promote");
    return it != settings.end() && it->is_boolean() && it->get<bool>();
}

void save_tray_choice(const desktop::AppHandle& app, bool promoted, const std::optional<std::string>& entry) {
    auto path = settings_path(app);
    if (!path) return;
    update_settings_file(*path, [&](Json& settings) {
        settings["tray_promote"] = promoted;
        settings["tray_entry"] = entry ? Json(*entry) : Json(nullptr);
        return true;
    });
}

bool save_tray_choice_if_accepted(const desktop::AppHandle& app, const std::string& entry) {
    auto path = settings_path(app);
    if (!path) return false;
    bool saved = false;
    update_settings_file(*path, [&](Json& settings) {
        if (!tray_promotion_accepted(settings)) return false;
        settings["tray_entry"] = entry;
        saved = true;
        return true;
    });
    return saved;
}

}  // namespace tinkerly::shell
