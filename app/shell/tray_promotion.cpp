/*
 * Finds the registry entry that belongs to this executable's tray icon and sets its IsPromoted
 * value. There are two ways in: tray_promote runs the search on the blocking pool when the user
 * agrees, and start_tray_repromotion repeats it on its own thread after the icon is built, if an
 * acceptance is recorded. Both go through promote_tray_entry and store the entry's name, which
 * lets the start-up check tell a new entry from one already handled. PromotionDeps carries the
 * registry tool, the sleep and the executable path.
 */
#include "app/shell/tray_promotion.hpp"

#include <filesystem>
#include <system_error>

#include "app/shell/settings_file.hpp"
#include "desktop/runtime.hpp"
#include "platform/base/utf8.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::shell {
namespace {

// Ten tries with a pause after each failed one, the last included, add up to 3 s of waiting
// besides the queries themselves.
constexpr int kSearchTries = 10;
constexpr auto kSearchPause = std::chrono::milliseconds(300);
constexpr auto kRepromotionDelay = std::chrono::seconds(2);

// Changes ASCII letters only and keeps the byte count, so UTF-8 text stays intact and offsets in
// the lowered text also fit the original.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

// Trimmed, "/" turned into "\", lower case: how paths are compared.
std::string comparable_path(std::string_view path) {
    std::string out = lower(trim(path));
    for (char& c : out) {
        if (c == '/') c = '\\';
    }
    return out;
}

bool value_names_executable(const std::string& value, const std::string& executable) {
    if (value.starts_with('{')) {
        auto close = value.find('}', 1);
        if (close != std::string::npos) {
            // "{folder id}\rest": the folder id stands for any folder.
            std::string_view rest = std::string_view(value).substr(close + 1);
            // The rest must begin with a backslash, so only whole path parts match: "{id}\app.exe"
            // fits "c:\tools\app.exe" but not "c:\tools\myapp.exe". The size check refuses a bare
            // "\". Both texts have already been through comparable_path.
            return rest.size() >= 2 && rest.front() == '\\' && std::string_view(executable).ends_with(rest);
        }
    }
    return value == executable;
}

std::string entry_key(const std::string& entry) { return std::string(kNotifyIconSettingsKey) + "\\" + entry; }

}  // namespace

PromotionDeps default_promotion_deps() {
    PromotionDeps deps;
    deps.registry = run_reg_exe;
    deps.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    deps.executable_path = []() -> std::optional<std::string> {
        auto path = platform::current_executable();
        if (!path || path->empty()) return std::nullopt;
        return platform::to_valid_utf8(platform::to_utf8(*path));
    };
    return deps;
}

std::optional<std::string> match_tray_entry(std::string_view reg_output, std::string_view executable) {
    // reg.exe prints the root key's full name even when asked for HKCU, hence the long form here.
    const std::string prefix = lower("HKEY_CURRENT_USER\\Control Panel\\NotifyIconSettings") + "\\";
    const std::string wanted = comparable_path(executable);
    std::optional<std::string> current;
    std::optional<std::string> result;
    for (std::string_view raw : output_lines(reg_output)) {
        std::string_view line = trim(raw);
        if (lower(line).starts_with(prefix)) {
            // Cut from the original line, so the entry keeps its own case. A line ending in
            // "NotifyIconSettings\123" makes "123" the owner of the value lines that follow.
            current = std::string(line.substr(prefix.size()));
            continue;
        }
        auto type = line.find("REG_SZ");
        if (type == std::string_view::npos || !current) continue;
        if (!equal_ignoring_ascii_case(trim(line.substr(0, type)), "ExecutablePath")) continue;
        // 6 is the length of "REG_SZ"; what follows it is the path.
        std::string value = comparable_path(line.substr(type + 6));
        if (!value_names_executable(value, wanted)) continue;
        if (current->find('\\') != std::string::npos) continue;  // a deeper key
        // The search goes on, so when several entries name the executable the last one listed
        // wins.
        result = *current;
    }
    return result;
}

std::optional<std::string> find_tray_entry(const PromotionDeps& deps) {
    std::optional<std::string> executable = deps.executable_path();
    if (!executable) return std::nullopt;
    for (int attempt = 0; attempt < kSearchTries; ++attempt) {
        auto output = deps.registry({"query", kNotifyIconSettingsKey, "/s", "/v", "ExecutablePath"});
        // A failed query counts like one without a match: pause, then try again.
        if (output) {
            if (auto entry = match_tray_entry(*output, *executable)) return entry;
        }
        deps.sleep(kSearchPause);
    }
    return std::nullopt;
}

std::expected<std::string, std::string> promote_tray_entry(const PromotionDeps& deps) {
    auto entry = find_tray_entry(deps);
    if (!entry) return std::unexpected(std::string("Tinkerly's tray entry was not found"));
    const std::string key = entry_key(*entry);
    // "/f" overwrites an existing value without asking; a prompt would leave the call waiting for
    // input.
    if (!deps.registry({"add", key, "/v", "IsPromoted", "/t", "REG_DWORD", "/d", "1", "/f"})) {
        return std::unexpected(std::string("the tray setting could not be written"));
    }
    // Read back because a successful write is not taken as proof. A value that cannot be read is
    // also unequal to 1 and gives the same error.
    if (reg_query_dword(deps.registry, key, "IsPromoted") != 1u) {
        return std::unexpected(std::string("the tray setting did not stick"));
    }
    return *entry;
}

void repromote_tray_entry(const std::shared_ptr<desktop::AppHandle>& app, const Json& settings,
                          const PromotionDeps& deps) {
    deps.sleep(std::chrono::duration_cast<std::chrono::milliseconds>(kRepromotionDelay));
    auto found = find_tray_entry(deps);
    if (!found) return;
    auto recorded = settings.find("tray_entry");
    // The same entry was handled before, so it is left as it is, whatever its IsPromoted value is
    // now. Only a new name, or none on record, leads to another promotion.
    if (recorded != settings.end() && recorded->is_string() && recorded->get<std::string>() == *found) return;
    // The user may have declined while this thread waited: then the registry is left alone too.
    if (!tray_promotion_accepted(load_settings(*app))) return;
    auto promoted = promote_tray_entry(deps);
    if (!promoted) return;
    (void)save_tray_choice_if_accepted(*app, *promoted);
}

std::optional<std::thread> start_tray_repromotion_with(std::shared_ptr<desktop::AppHandle> app,
                                                       PromotionDeps deps) {
    // Loaded here, before `app` is moved into the thread.
    Json settings = load_settings(*app);
    if (!tray_promotion_accepted(settings)) return std::nullopt;
    try {
        // The thread owns its copies of everything it uses. The caller must join or detach it,
        // since destroying a joinable std::thread ends the process.
        return std::thread([app = std::move(app), settings = std::move(settings), deps = std::move(deps)] {
            repromote_tray_entry(app, settings, deps);
        });
    } catch (const std::system_error&) {
        return std::nullopt;  // no thread: the check is skipped this time
    }
}

void start_tray_repromotion(std::shared_ptr<desktop::AppHandle> app) {
    if (auto thread = start_tray_repromotion_with(std::move(app), default_promotion_deps())) thread->detach();
}

asio::awaitable<core::Answer> tray_promote_with(std::shared_ptr<desktop::AppHandle> app, PromotionDeps deps) {
    auto outcome = co_await desktop::run_blocking(app->runtime().blocking_pool(),
                                                  [deps = std::move(deps)] { return promote_tray_entry(deps); });
    // Two layers of failure: here the blocking job itself failed and nothing is saved. Below, the
    // job ran but the promotion failed; the user's yes is then saved without an entry name, so the
    // start-up check has no recorded name to stop at.
    if (!outcome) co_return std::unexpected(outcome.error());
    if (!*outcome) {
        save_tray_choice(*app, true, std::nullopt);
        co_return std::unexpected(outcome->error());
    }
    save_tray_choice(*app, true, **outcome);
    co_return Json(true);
}

// Arguments are taken by value because a coroutine can outlive its caller's references while it is
// suspended.
asio::awaitable<core::Answer> tray_promote(core::CommandArgs, core::CommandContext context) {
    co_return co_await tray_promote_with(context.app, default_promotion_deps());
}

core::Answer tray_decline(const core::CommandArgs&, const core::CommandContext& context) {
    save_tray_choice(*context.app, false, std::nullopt);
    return Json(nullptr);
}

}  // namespace tinkerly::shell
