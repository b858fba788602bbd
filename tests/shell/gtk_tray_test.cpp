// The GTK tray backend on a real (virtual) X display, driven through the shell's tray logic.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/shell/tray.hpp"
#include "app/shell/tray_icons.hpp"
#include "desktop/tray/indicator_tray.hpp"
#include "desktop/tray/tray.hpp"
#include "tests/shell/fakes.hpp"

namespace tinkerly::shell {
namespace {

class GtkTray : public ::testing::Test {
protected:
    void SetUp() override {
        // gtk_init_check reports a missing display where gtk_init would end the program. A skip in
        // SetUp also keeps the test body from running.
        if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    }
};

// With no session bus announced, GLib would start one (dbus-launch) to ask for the indicator host: a process
// start on the main thread at every icon built, for a new bus that cannot hold a host. A stand-in dbus-launch
// on PATH shows whether anything tried.
TEST(IndicatorHost, IsNotLookedForOnABusNobodyAnnounced) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: GLib keeps the runtime folder it first read
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "tinkerly-no-bus";
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "runtime");
    const fs::path marker = dir / "dbus-launch-ran";
    {
        std::ofstream script(dir / "bin" / "dbus-launch");
        script << "#!/bin/sh\n: > '" << marker.string() << "'\nexit 1\n";
    }
    fs::permissions(dir / "bin" / "dbus-launch", fs::perms::owner_all);
    EXPECT_EXIT(
        {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
            setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
            setenv("PATH", (dir / "bin").c_str(), 1);
            setenv("DISPLAY", ":0", 0);  // GLib starts a bus only for an X session
            std::exit(desktop::indicator_host_present() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(fs::exists(marker)) << "a session bus was started to look for the indicator host";
}

TEST_F(GtkTray, SetTrayBuildsAndUpdatesTheStatusIcon) {
    auto host = desktop::make_tray_host();
    TrayDeps deps;
    deps.host = host;
    deps.light_theme_value = [] { return std::optional<std::uint32_t>(1); };
    deps.sleep = [](std::chrono::milliseconds) {};
    int repromotions = 0;
    deps.start_repromotion = [&](std::shared_ptr<desktop::AppHandle>) { ++repromotions; };
    Tray tray(std::move(deps));
    auto app = std::make_shared<test::FakeApp>();

    EXPECT_EQ(host->tray_by_id("main"), nullptr);
    auto first = tray.set_tray(app, "problem", "1 problem", {"Open", "Fix", "Quit"}, true);
    ASSERT_TRUE(first) << first.error();
    ASSERT_NE(host->tray_by_id("main"), nullptr);
    EXPECT_EQ(repromotions, 1);
    auto second = tray.set_tray(app, "ok", "All good", {"Apri", "Ripara", "Esci"}, true);
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(repromotions, 1);
    while (gtk_events_pending()) gtk_main_iteration();

    desktop::TrayIcon* icon = host->tray_by_id("main");
    EXPECT_FALSE(icon->set_image(desktop::RgbaImage{2, 2, std::vector<std::uint8_t>(3)}));
    for (const auto& entry : tray_icon_table()) {
        auto image = decode_png(entry.png);
        ASSERT_TRUE(image);
        EXPECT_TRUE(icon->set_image(*image)) << entry.key;
    }
}

}  // namespace
}  // namespace tinkerly::shell
