/*
 * Checks the tray icon from picking its picture to reacting to clicks. The first two tests cover
 * the icon keys and the embedded PNG table. The others drive one Tray through set_tray, with a
 * fake host that keeps the icon's current options and a fake app that queues posted work. The
 * animation runs on a thread of its own: it sleeps, posts a frame to the app, and the icon changes
 * only when the test calls run_posted. ManualSleeper holds that thread at each sleep, so the tests
 * decide when a frame is due.
 */
#include "app/shell/tray.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <set>

#include "app/shell/tray_icons.hpp"
#include "desktop/tray/fake_tray.hpp"
#include "tests/shell/fakes.hpp"

namespace tinkerly::shell {
namespace {

using namespace std::chrono_literals;

// States are compared exactly, so Problem and FIXING fall back to fine, and the frame number
// appears only for fixing. A missing scale counts as 1.0 and 0.5 still gives 16. The size is not
// simply the nearest one: scale 1.39 means 22.24 pixels and stays at 20, while 1.4 moves on to 24.
TEST(TrayIconKey, Table) {
    struct Case {
        std::string state;
        int frame;
        std::optional<double> scale;
        bool light;
        std::string key;
    };
    const Case cases[] = {
        {"ok", 0, 1.0, true, "fine-light-16"},         {"", 0, std::nullopt, false, "fine-dark-16"},
        {"problem", 0, 1.2, false, "look-dark-20"},    {"Problem", 0, 1.39, false, "fine-dark-20"},
        {"fixing", 0, 1.4, true, "fixing0-light-24"},  {"fixing", 2, 1.5, false, "fixing2-dark-24"},
        {"FIXING", 1, 1.75, false, "fine-dark-32"},    {"fixing", 1, 2.0, true, "fixing1-light-32"},
        {"anything", 0, 0.5, true, "fine-light-16"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tray_icon_key(c.state, c.frame, c.scale, c.light), c.key) << c.state << " " << c.frame;
    }
}

// The order is part of the contract: 5 kinds, each with 2 themes of 5 sizes, make 50 entries. Each
// image must decode to the size its key names, with 4 bytes per pixel.
TEST(TrayIconTable, FiftySquareImagesInOrder) {
    auto table = tray_icon_table();
    ASSERT_EQ(table.size(), 50u);
    EXPECT_EQ(table.front().key, "fine-light-16");
    std::size_t i = 0;
    for (const char* kind : {"fine", "look", "fixing0", "fixing1", "fixing2"}) {
        for (const char* theme : {"light", "dark"}) {
            for (int size : {16, 20, 24, 32, 36}) {
                const std::string key = std::string(kind) + "-" + theme + "-" + std::to_string(size);
                ASSERT_EQ(table[i].key, key);
                auto image = decode_png(table[i].png);
                ASSERT_TRUE(image) << key << ": " << image.error();
                EXPECT_EQ(image->width, static_cast<std::uint32_t>(size));
                EXPECT_EQ(image->height, static_cast<std::uint32_t>(size));
                EXPECT_EQ(image->pixels.size(), static_cast<std::size_t>(size) * size * 4);
                ++i;
            }
        }
    }
    // An entry's index is kind * 10 + theme * 5 + size: fixing1 is kind 3, dark is theme 1 and 24
    // is size 2, which gives 37. Addresses are compared, so the lookup must return the table's own
    // entry. The unknown size 48 falls back to the first one.
    EXPECT_EQ(&find_tray_icon("fixing1-dark-24"), &table[3 * 10 + 5 + 2]);
    EXPECT_EQ(&find_tray_icon("fine-light-48"), &table[0]);
    const std::uint8_t junk[] = {1, 2, 3};
    EXPECT_FALSE(decode_png(junk));
}

// A sleep that returns only when the test lets it, so the 300 ms frames run in virtual time.
class ManualSleeper {
public:
    // The request is recorded before the thread blocks, so wait_started can see a sleep that is
    // still going on. Sleeping thread and test share one condition variable, and notify_all makes
    // sure that whichever side is waiting gets to check its condition.
    void sleep(std::chrono::milliseconds d) {
        std::unique_lock lock(mutex_);
        asked_.push_back(d);
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_ || permits_ > 0; });
        // Each permit ends one sleep. Once the sleeper is open, sleeps return at once and use up
        // none.
        if (!open_) --permits_;
    }
    // Waits until `n` sleeps have begun.
    bool wait_started(std::size_t n) {
        std::unique_lock lock(mutex_);
        // The limit of 10 s turns a stuck animation thread into a failed assertion instead of a
        // test that hangs.
        return changed_.wait_for(lock, 10s, [&] { return asked_.size() >= n; });
    }
    void release_one() {
        std::lock_guard lock(mutex_);
        // Permits are counted, so one given before the thread reaches its sleep is not lost.
        ++permits_;
        changed_.notify_all();
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    std::vector<std::chrono::milliseconds> asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::chrono::milliseconds> asked_;
    int permits_ = 0;
    bool open_ = false;
};

// Builds a Tray whose outside effects all end up in members of the fixture. The functions capture
// this, and light_value is read afresh on each call, so a test can change the theme between two
// updates.
struct TrayFixture : ::testing::Test {
    ManualSleeper sleeper;
    std::shared_ptr<desktop::FakeTrayHost> host = std::make_shared<desktop::FakeTrayHost>();
    std::shared_ptr<test::FakeApp> app = std::make_shared<test::FakeApp>();
    int repromotions = 0;
    int shown = 0;
    std::optional<std::uint32_t> light_value;
    std::unique_ptr<Tray> tray;
    const std::vector<std::string> labels{"Open", "Fix", "Quit"};

    TrayFixture() {
        TrayDeps deps;
        deps.host = host;
        deps.light_theme_value = [this] { return light_value; };
        deps.sleep = [this](std::chrono::milliseconds d) { sleeper.sleep(d); };
        deps.start_repromotion = [this](std::shared_ptr<desktop::AppHandle>) { ++repromotions; };
        deps.show_main_window = [this](desktop::AppHandle&) { ++shown; };
        tray = std::make_unique<Tray>(std::move(deps));
    }
    ~TrayFixture() override {
        // The animation thread may be blocked in sleep() at this moment. Opening the sleeper first
        // lets it move on; otherwise taking the tray down could wait for a thread that never
        // wakes.
        sleeper.open();
        tray.reset();
    }
    // Valid only after a set_tray call has built the icon, since the host's answer is dereferenced
    // unchecked.
    desktop::FakeTrayIcon& icon() { return *host->icon("main"); }
    std::vector<std::uint8_t> pixels(const std::string& key) { return decode_png(find_tray_icon(key).png)->pixels; }
};

TEST_F(TrayFixture, BuildsOnceThenUpdates) {
    ASSERT_TRUE(tray->set_tray(app, "problem", "2 problems", labels, false));
    ASSERT_EQ(host->builds, 1);
    EXPECT_EQ(repromotions, 1);
    EXPECT_EQ(icon().options.tooltip, "2 problems");
    EXPECT_FALSE(icon().options.menu_on_left_click);
    ASSERT_EQ(icon().options.menu.items.size(), 3u);
    EXPECT_EQ(icon().options.menu.items[0].id, "open");
    EXPECT_EQ(icon().options.menu.items[1].text, "Fix");
    EXPECT_EQ(icon().options.menu.items[2].id, "quit");
    // With no main window there is no scale, and with no theme value the theme is dark, hence
    // look-dark-16.
    EXPECT_EQ(icon().options.image.pixels, pixels("look-dark-16"));

    light_value = 1;
    test::FakeWindow main("main");
    // Scale 1.5 asks for 16 * 1.5 = 24 pixels, so from here on the expected keys end in 24.
    main.monitor = desktop::Monitor{{0, 0}, {100, 100}, 1.5};
    app->windows["main"] = &main;
    ASSERT_TRUE(tray->set_tray(app, "ok", "All good", {"Öffnen", "Reparieren", "Beenden"}, true));
    EXPECT_EQ(host->builds, 1);
    EXPECT_EQ(repromotions, 1);  // only the call that built the icon starts it
    EXPECT_EQ(icon().options.tooltip, "All good");
    EXPECT_EQ(icon().options.menu.items[0].text, "Öffnen");
    EXPECT_EQ(icon().options.image.pixels, pixels("fine-light-24"));
    light_value = 2;  // anything but 1 is the dark theme
    ASSERT_TRUE(tray->set_tray(app, "ok", "All good", labels, true));
    EXPECT_EQ(icon().options.image.pixels, pixels("fine-dark-24"));
}

// The host counts attempts, not successes, so one failed and one good build make 2. Repromotion
// waits for the good one. An update is applied in the order image, menu, tooltip and stops at the
// first error, without undoing the steps before it.
TEST_F(TrayFixture, FailuresAnswerTheirTextAndBuildingIsRetried) {
    host->fail_build = "no tray host";
    EXPECT_EQ(tray->set_tray(app, "ok", "t", labels, false).error(), "no tray host");
    EXPECT_EQ(repromotions, 0);
    host->fail_build.reset();
    ASSERT_TRUE(tray->set_tray(app, "ok", "t", labels, false));
    EXPECT_EQ(host->builds, 2);
    EXPECT_EQ(repromotions, 1);

    icon().fail_set_menu = "menu refused";
    EXPECT_EQ(tray->set_tray(app, "problem", "new", labels, false).error(), "menu refused");
    EXPECT_EQ(icon().options.image.pixels, pixels("look-dark-16"));  // the image set before stays
    EXPECT_EQ(icon().options.tooltip, "t");                           // the tooltip after is skipped
}

// The last argument is what separates this case from the animated one: with true, the fixing state
// shows a still picture and the animation thread is not even started.
TEST_F(TrayFixture, StillFixingShowsTheFirstFrameWithoutAnimation) {
    ASSERT_TRUE(tray->set_tray(app, "fixing", "Fixing", labels, true));
    EXPECT_FALSE(tray->animating());
    EXPECT_FALSE(tray->animator_started());
    EXPECT_EQ(icon().options.image.pixels, pixels("fixing0-dark-16"));
}

// The frames swing back and forth, 0, 1, 2, 1, and then start over. Frame 0 is set by set_tray
// itself, so the first one posted is fixing1.
TEST_F(TrayFixture, AnimationCyclesFramesEvery300ms) {
    ASSERT_TRUE(tray->set_tray(app, "fixing", "Fixing", labels, false));
    EXPECT_TRUE(tray->animating());
    EXPECT_EQ(icon().options.image.pixels, pixels("fixing0-dark-16"));
    const char* expected[] = {"fixing1", "fixing2", "fixing1", "fixing0", "fixing1"};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        ASSERT_TRUE(sleeper.wait_started(i + 1));
        sleeper.release_one();
        // The start of the next sleep is the signal that the frame has been queued. Without this
        // wait run_posted could come too early and find nothing.
        ASSERT_TRUE(sleeper.wait_started(i + 2));  // the frame was posted before the next wait
        EXPECT_EQ(app->run_posted(), 1u);
        EXPECT_EQ(icon().options.image.pixels, pixels(std::string(expected[i]) + "-dark-16")) << i;
    }
    for (auto d : sleeper.asked()) EXPECT_EQ(d, 300ms);
}

TEST_F(TrayFixture, StoppingDuringAWaitDropsThePendingFrame) {
    ASSERT_TRUE(tray->set_tray(app, "fixing", "Fixing", labels, false));
    ASSERT_TRUE(sleeper.wait_started(1));
    ASSERT_TRUE(tray->set_tray(app, "ok", "Done", labels, false));
    EXPECT_FALSE(tray->animating());
    // This time no further sleep follows that could be waited for, because the thread parks, so
    // the loop below polls for the posted frame for at least a second before it gives up.
    sleeper.release_one();
    // The frame still gets posted, but the tick sees the flag down and leaves the icon alone.
    for (int i = 0; i < 1000 && app->run_posted() == 0; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(icon().options.image.pixels, pixels("fine-dark-16"));
    EXPECT_EQ(sleeper.asked().size(), 1u);  // parked: no further waits

    // Starting again goes on with the next frame of the cycle, on the same thread.
    ASSERT_TRUE(tray->set_tray(app, "fixing", "Fixing", labels, false));
    ASSERT_TRUE(sleeper.wait_started(2));
    sleeper.release_one();
    ASSERT_TRUE(sleeper.wait_started(3));
    app->run_posted();
    // The dropped frame was fixing1. Seeing fixing2 now shows that the cycle moved on past it and
    // was not reset by the restart.
    EXPECT_EQ(icon().options.image.pixels, pixels("fixing2-dark-16"));
}

// A refused post must not end the animation thread: after three lost frames it still asks for a
// fourth wait, and nothing is left in the queue.
TEST_F(TrayFixture, FramesAreDroppedWhenTheLoopIsGone) {
    ASSERT_TRUE(tray->set_tray(app, "fixing", "Fixing", labels, false));
    app->loop_gone = true;
    for (std::size_t i = 1; i <= 3; ++i) {
        ASSERT_TRUE(sleeper.wait_started(i));
        sleeper.release_one();
    }
    ASSERT_TRUE(sleeper.wait_started(4));  // the thread goes on after failed posts
    EXPECT_EQ(app->run_posted(), 0u);
}

// Menu items are told apart by id, not by label, and an unknown id does nothing. Open only shows
// the window, fix also sends the page an event, and quit asks the app to exit with code 0.
TEST_F(TrayFixture, MenuItemsAndLeftClick) {
    ASSERT_TRUE(tray->set_tray(app, "ok", "t", labels, false));
    auto& handlers = icon().options;
    handlers.on_menu("open");
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(app->events.empty());
    handlers.on_menu("fix");
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(app->events.size(), 1u);
    EXPECT_EQ(app->events[0], (std::pair<std::string, Json>{"tray-fix", "internet"}));
    handlers.on_menu("other");
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(app->exit_codes.empty());
    handlers.on_menu("quit");
    EXPECT_EQ(app->exit_codes, std::vector<int>{0});

    using desktop::MouseButton;
    using desktop::TrayEventKind;
    // Only the release of the left button counts as a click. Reacting to the press or the double
    // click as well would show the window more than once for a single gesture.
    const desktop::TrayIconEvent ignored[] = {{TrayEventKind::button_down, MouseButton::left},
                                              {TrayEventKind::button_up, MouseButton::right},
                                              {TrayEventKind::double_click, MouseButton::left},
                                              {TrayEventKind::enter, MouseButton::other},
                                              {TrayEventKind::move, MouseButton::other}};
    for (const auto& event : ignored) handlers.on_icon(event);
    EXPECT_EQ(shown, 2);
    handlers.on_icon({TrayEventKind::button_up, MouseButton::left});
    EXPECT_EQ(shown, 3);
    ASSERT_EQ(app->events.size(), 2u);
    EXPECT_EQ(app->events[1].first, "tray-open");
    EXPECT_TRUE(app->events[1].second.is_null());
}

}  // namespace
}  // namespace tinkerly::shell
