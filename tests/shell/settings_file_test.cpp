#include "app/shell/settings_file.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace tinkerly::shell {
namespace {

// Saves while another thread keeps reading the file, as the tray and the page do: no save is lost (on
// Windows a rename over a file that is open for reading failed, and the save with it).
TEST(SettingsFile, SavesWhileAnotherThreadReads) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tinkerly-settings-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    const auto file = dir / "settings.json";
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) (void)load_settings_file(file);
    });
    constexpr int kSaves = 200;
    for (int i = 1; i <= kSaves; ++i) {
        update_settings_file(file, [](Json& settings) {
            settings["count"] = settings.value("count", 0) + 1;
            return true;
        });
    }
    done = true;
    reader.join();
    EXPECT_EQ(load_settings_file(file).value("count", 0), kSaves);
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.json.tmp"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tinkerly::shell
