// The GTK tray backend on a real (virtual) X display, driven through the shell's tray logic.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/shell/tray.hpp"
#include "app/shell/tray_icons.hpp"
#include "desktop/tray/tray.hpp"
#include "tests/shell/fakes.hpp"

namespace tinkerly::shell {
namespace {

class GtkTray : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    }
};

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
