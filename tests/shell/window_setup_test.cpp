/*
 * Checks how the main window is prepared at start and what happens when it is closed. Two tables
 * cover the pure parts, placing the window in the work area and reading the transparency setting.
 * The fixture then runs the whole setup on fake windows: resize and move, choice of backdrop,
 * storing the effect and the app handle, and the start callback. A failing step must not keep the
 * later, independent ones from running. The last test sends window events directly to the handler.
 */
#include "app/shell/window_setup.hpp"

#include <gtest/gtest.h>

#include "tests/shell/fakes.hpp"

namespace tinkerly::shell {
namespace {

using desktop::Monitor;
using desktop::PhysicalPosition;
using desktop::PhysicalSize;

// The frame is outer minus inner, here 16 by 40, and the outer size is what gets centred: (1920 -
// 1056) / 2 = 432 and (1040 - 760) / 2 = 140. An odd leftover of 3 is halved to 1, so the spare
// pixel falls to the right and bottom.
TEST(FitAndCentre, Table) {
    struct Case {
        const char* what;
        Monitor monitor;
        PhysicalSize inner, outer;
        PhysicalSize want_inner;
        PhysicalPosition want_position;
    };
    // At a height of 660 the outer 760 is 100 too tall, so the inner height drops from 720 to 620
    // and the window starts at the work area's top, 40. An inner size larger than the outer one
    // counts as having no frame: (1000 - 800) / 2 = 100. If the work area cannot even hold the
    // frame, subtracting would go below zero, so the size stays and the window goes to the area's
    // corner.
    const Case cases[] = {
        {"fits: size kept, centred", {{0, 0}, {1920, 1040}}, {1040, 720}, {1056, 760}, {1040, 720}, {432, 140}},
        {"odd leftover goes right and bottom", {{0, 0}, {1059, 763}}, {1040, 720}, {1056, 760}, {1040, 720}, {1, 1}},
        {"100 px too tall: inner shrinks by 100, top of work area",
         {{0, 40}, {1920, 660}}, {1040, 720}, {1056, 760}, {1040, 620}, {432, 40}},
        {"secondary monitor left of the primary",
         {{-1920, 0}, {1920, 1040}}, {1040, 720}, {1056, 760}, {1040, 720}, {-1920 + 432, 140}},
        {"inner reported larger than outer", {{0, 0}, {1000, 1000}}, {800, 600}, {700, 500}, {800, 600}, {100, 200}},
        {"work area smaller than the frame: size kept, no wrap-around",
         {{5, 7}, {10, 0}}, {1040, 720}, {1056, 760}, {1040, 720}, {5, 7}},
        {"empty work area", {{0, 0}, {0, 0}}, {1040, 720}, {1056, 760}, {1040, 720}, {0, 0}},
    };
    for (const auto& c : cases) {
        Placement p = fit_and_centre(c.monitor, c.inner, c.outer);
        EXPECT_EQ(p.inner.width, c.want_inner.width) << c.what;
        EXPECT_EQ(p.inner.height, c.want_inner.height) << c.what;
        EXPECT_EQ(p.outer_position.x, c.want_position.x) << c.what;
        EXPECT_EQ(p.outer_position.y, c.want_position.y) << c.what;
    }
}

// Only a last word of exactly 0x0 means off. An error message, blank text and 0x00 all count as
// transparency being on, so a setting that cannot be read does not take the backdrop away.
TEST(TransparencyOff, LastWordDecides) {
    EXPECT_TRUE(transparency_off("\r\nHKEY_CURRENT_USER\\X\r\n    EnableTransparency    REG_DWORD    0x0\r\n\r\n"));
    EXPECT_FALSE(transparency_off("\r\nK\r\n    EnableTransparency    REG_DWORD    0x1\r\n\r\n"));
    EXPECT_FALSE(transparency_off("ERROR: The system was unable to find the specified registry key or value."));
    EXPECT_FALSE(transparency_off(""));
    EXPECT_FALSE(transparency_off(" \r\n\t"));
    EXPECT_FALSE(transparency_off("0x00"));
}

struct SetupFixture : ::testing::Test {
    std::shared_ptr<test::FakeApp> app = std::make_shared<test::FakeApp>();
    test::FakeWindow main{"main"};
    WindowEffectState effect;
    core::AppHandleHolder holder;
    int listeners = 0;

    // The app holds a plain pointer to main. The 1920 by 1040 work area gives the same numbers as
    // the first row of the placement table.
    void SetUp() override {
        main.monitor = Monitor{{0, 0}, {1920, 1040}, 1.0};
        app->windows["main"] = &main;
    }
    // Passes the fixture's own effect and holder, so running it twice in a test would meet states
    // that are already set.
    void run_setup() {
        setup_app_with(app, {effect, holder, [this](std::shared_ptr<desktop::AppHandle> a) {
                                 EXPECT_EQ(a, app);
                                 ++listeners;
                             }});
    }
};

TEST_F(SetupFixture, FitsCentresAndPublishes) {
    test::StandInWindows windows;  // no transparency value: counts as on
    main.acrylic_works = true;
    run_setup();
    ASSERT_TRUE(main.requested_inner && main.requested_position);
    EXPECT_EQ(main.requested_inner->width, 1040);
    EXPECT_EQ(main.requested_position->x, 432);
    // Mica is tried first and acrylic only after it was refused, so the order of the attempts
    // matters as well as the result.
    EXPECT_EQ(main.backdrops, (std::vector<std::string>{"mica", "acrylic"}));
    EXPECT_EQ(effect.get(), "acrylic");
    EXPECT_EQ(holder.get(), app);
    EXPECT_EQ(listeners, 1);

    // Both states are set once: a second setup changes neither.
    auto other = std::make_shared<test::FakeApp>();
    // The start callback may be null, and setup then simply skips it.
    setup_app_with(other, {effect, holder, nullptr});
    EXPECT_EQ(effect.get(), "acrylic");
    EXPECT_EQ(holder.get(), app);
}

// The count of attempts shows where the choice stopped: none when transparency is off, one when
// mica works, two when mica is refused, whether or not acrylic then works. A missing registry
// value is treated like 0x1.
TEST_F(SetupFixture, BackdropChoice) {
    struct Case {
        const char* transparency;  // nullptr: value absent
        bool mica, acrylic;
        const char* effect;
        std::size_t tried;
    };
    const Case cases[] = {
        {"0x0", true, true, "none", 0}, {"0x1", true, true, "mica", 1}, {nullptr, false, true, "acrylic", 2},
        {"0x1", false, false, "none", 2},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<std::string>> lines;
        if (c.transparency) {
            lines.push_back({"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                             "EnableTransparency", "REG_DWORD", c.transparency});
        }
        test::StandInWindows windows(lines);
        test::FakeWindow window("main");
        window.mica_works = c.mica;
        window.acrylic_works = c.acrylic;
        auto app = std::make_shared<test::FakeApp>();
        app->windows["main"] = &window;
        WindowEffectState state;
        core::AppHandleHolder handle;
        setup_app_with(app, {state, handle, nullptr});
        EXPECT_EQ(state.get(), c.effect) << (c.transparency ? c.transparency : "absent");
        EXPECT_EQ(window.backdrops.size(), c.tried);
        // Without a backdrop the window paints the page's base colour itself; with one it stays see-through.
        EXPECT_EQ(window.background.has_value(), std::string(c.effect) == "none") << c.effect;
        if (window.background) {
            EXPECT_EQ(window.background->red, 0xf3);
        }
    }
}

// Three separate failures, each with the steps that must still happen: a refused resize, a window
// on no monitor, and an app without a main window.
TEST_F(SetupFixture, FailuresAreAbsorbed) {
    test::TempDir no_tools;
    test::StandInWindows windows({}, no_tools.path());  // reg.exe missing: transparency on
    // The refusal ends only the placement. The backdrop is still chosen and the callback still
    // runs, as the checks below show.
    main.refuse_resize = true;
    main.mica_works = true;
    run_setup();
    EXPECT_FALSE(main.requested_position);  // a refused resize ends the step before the move
    EXPECT_EQ(effect.get(), "mica");
    EXPECT_EQ(listeners, 1);

    test::FakeWindow off_screen("main");  // on no monitor: nothing requested
    auto app2 = std::make_shared<test::FakeApp>();
    app2->windows["main"] = &off_screen;
    WindowEffectState state;
    core::AppHandleHolder handle;
    setup_app_with(app2, {state, handle, nullptr});
    EXPECT_FALSE(off_screen.requested_inner);

    // Without a window there is nothing to place or paint, so the effect is none, but the handle
    // is published and the callback runs once all the same.
    auto windowless = std::make_shared<test::FakeApp>();
    WindowEffectState none;
    core::AppHandleHolder handle2;
    int started = 0;
    setup_app_with(windowless, {none, handle2, [&](auto) { ++started; }});
    EXPECT_EQ(none.get(), "none");
    EXPECT_EQ(handle2.get(), windowless);
    EXPECT_EQ(started, 1);
}

// Closing the main window only hides it, so the app goes on running, and the page gets an event
// without data. Closing it a second time must behave the same, as the window can be shown again in
// between.
TEST(OnWindowEvent, ClosingMainHidesAndTellsThePage) {
    auto app = std::make_shared<test::FakeApp>();
    core::AppHandleHolder holder;
    holder.set(app);
    test::FakeWindow main("main");
    for (int i = 0; i < 2; ++i) {
        // A new event for each round, because the handler marks close_prevented on the event
        // itself and an old mark would hide a missing one.
        desktop::WindowEvent close{desktop::WindowEventKind::close_requested};
        on_window_event_with(holder, main, close);
        EXPECT_TRUE(close.close_prevented);
    }
    EXPECT_EQ(main.hides, 2);
    ASSERT_EQ(app->events.size(), 2u);
    EXPECT_EQ(app->events[0].first, "window-closed");
    EXPECT_TRUE(app->events[0].second.is_null());

    // The rule holds for the window labelled main alone. The overlay may really close, and events
    // of other kinds leave even main untouched.
    test::FakeWindow overlay("overlay");
    desktop::WindowEvent close{desktop::WindowEventKind::close_requested};
    on_window_event_with(holder, overlay, close);
    EXPECT_FALSE(close.close_prevented);
    EXPECT_EQ(overlay.hides, 0);

    desktop::WindowEvent focus{desktop::WindowEventKind::focused};
    on_window_event_with(holder, main, focus);
    EXPECT_EQ(main.hides, 2);
    EXPECT_EQ(app->events.size(), 2u);
}

}  // namespace
}  // namespace tinkerly::shell
