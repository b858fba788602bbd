#pragma once
// Keeping the tray icon next to the clock: find this executable's entry under NotifyIconSettings, set its
// IsPromoted to 1 through reg.exe, record the user's answer in settings.json, and check again at start-up.
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/core/command.hpp"
#include "app/shell/registry.hpp"
#include "desktop/app_handle.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::shell {

inline constexpr const char* kNotifyIconSettingsKey = "HKCU\\Control Panel\\NotifyIconSettings";

struct PromotionDeps {
    RegistryTool registry;
    std::function<void(std::chrono::milliseconds)> sleep;
    // The executable's full path as text; nothing when the platform cannot tell.
    std::function<std::optional<std::string>()> executable_path;
};

// reg.exe, real sleeps and /proc/self/exe.
PromotionDeps default_promotion_deps();

// The entry whose ExecutablePath names `executable` in the output of a recursive query, or nothing.
std::optional<std::string> match_tray_entry(std::string_view reg_output, std::string_view executable);

// Up to ten queries, 300 ms apart, until the entry shows up.
std::optional<std::string> find_tray_entry(const PromotionDeps& deps);

// The promoted entry's name, or one of the three error texts.
std::expected<std::string, std::string> promote_tray_entry(const PromotionDeps& deps);

// Body of the re-promotion thread, over the settings loaded when it was started.
void repromote_tray_entry(const std::shared_ptr<desktop::AppHandle>& app, const Json& settings,
                          const PromotionDeps& deps);

// Starts the re-promotion thread when the settings record an acceptance; the thread is handed back
// (joinable) so tests can wait for it. start_tray_repromotion detaches it.
std::optional<std::thread> start_tray_repromotion_with(std::shared_ptr<desktop::AppHandle> app,
                                                       PromotionDeps deps);
void start_tray_repromotion(std::shared_ptr<desktop::AppHandle> app);

// The commands.
asio::awaitable<core::Answer> tray_promote_with(std::shared_ptr<desktop::AppHandle> app, PromotionDeps deps);
asio::awaitable<core::Answer> tray_promote(core::CommandArgs args, core::CommandContext context);
core::Answer tray_decline(const core::CommandArgs& args, const core::CommandContext& context);

}  // namespace tinkerly::shell
