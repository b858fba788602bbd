// The Windows tray against the shell's own tray window (Wine's, in CI): the icon added and changed, the
// shell's version-4 messages turned into events, the menu's commands, a restarted shell, balloons.
#include "desktop/tray/win_tray.hpp"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <chrono>
#include <optional>

#include "desktop/tray/fake_tray.hpp"

namespace tinkerly::desktop {
namespace {

// A size of 16 gives 256 pixels and 1024 bytes, just what make_icon() demands; a size over 256
// gives an image that is refused for its size alone.
RgbaImage square(std::uint32_t size, std::uint8_t alpha = 255) {
    RgbaImage image{size, size, {}};
    for (std::uint32_t i = 0; i < size * size; ++i) image.pixels.insert(image.pixels.end(), {200, 40, 10, alpha});
    return image;
}

// The ampersand in each text takes the menu through literal_menu_text(); the ids alone come back
// to the handler.
TrayMenu menu_of(std::vector<std::string> ids) {
    TrayMenu menu;
    for (auto& id : ids) menu.items.push_back({id, "Item " + id + " & more"});
    return menu;
}

// Dispatches this thread's messages until `done` holds, for at most five seconds.
template <typename Done>
bool pump_until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
        // Asked again right after dispatching, so that a condition just met does not cost another
        // wait of up to 50 ms.
        if (done()) break;
        if (std::chrono::steady_clock::now() > deadline) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return true;
}

// Gives each test its own host and an icon whose handlers write into chosen and events, so a test
// plays a message and then reads what arrived.
class WinTrayTest : public ::testing::Test {
protected:
    TrayIcon* build(bool menu_on_left_click = false) {
        TrayIconOptions options;
        options.id = "main";
        options.image = square(16);
        options.tooltip = "Tinkerly: all fine";
        options.menu = menu_of({"open", "fix", "quit"});
        options.menu_on_left_click = menu_on_left_click;
        options.on_menu = [this](const std::string& id) { chosen.push_back(id); };
        options.on_icon = [this](const TrayIconEvent& event) { events.push_back(event); };
        auto icon = host->build(std::move(options));
        EXPECT_TRUE(icon.has_value()) << icon.error();
        return icon.value_or(nullptr);
    }
    // Packed as version 4 does: the position in wParam, the event in the low word of lParam and
    // the icon's uID, 1, in the high word. SendMessageW to a window of the same thread runs its
    // procedure before returning, so the vectors can be read at once.
    static void shell_sends(TrayIcon* icon, UINT event) {
        ::SendMessageW(tray_window(*icon), kTrayCallbackMessage, MAKEWPARAM(100, 200), MAKELPARAM(event, 1));
    }

    std::shared_ptr<TrayHost> host = make_tray_host();
    std::vector<std::string> chosen;
    std::vector<TrayIconEvent> events;
};

TEST_F(WinTrayTest, IconIsAddedAndChangedAndABadImageChangesNothing) {
    TrayIcon* icon = build();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(host->tray_by_id("main"), icon);
    EXPECT_EQ(host->tray_by_id("other"), nullptr);
    HWND window = tray_window(*icon);
    ASSERT_NE(window, nullptr);
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    EXPECT_STREQ(name, kTrayWindowClass);
    EXPECT_FALSE(::IsWindowVisible(window));

    EXPECT_TRUE(icon->set_image(square(32, 128)).has_value());
    EXPECT_TRUE(icon->set_tooltip(std::string(500, 'x')).has_value());
    EXPECT_TRUE(icon->set_menu(menu_of({"a", "b"})).has_value());

    // 1023 bytes where 16x16 needs 1024.
    RgbaImage short_pixels = square(16);
    short_pixels.pixels.pop_back();
    for (const RgbaImage& bad : {RgbaImage{}, short_pixels, square(300)}) {
        auto refused = icon->set_image(bad);
        ASSERT_FALSE(refused.has_value());
        // The message from make_icon() shows that the image check refused it, before the shell was
        // asked.
        EXPECT_NE(refused.error().find("RGBA image"), std::string::npos) << refused.error();
    }

    TrayIconOptions broken;
    broken.id = "broken";
    broken.image = short_pixels;
    EXPECT_FALSE(host->build(std::move(broken)).has_value());
    // create() fails at the image, before there is an icon to keep under this id.
    EXPECT_EQ(host->tray_by_id("broken"), nullptr);
}

TEST_F(WinTrayTest, ShellMessagesBecomeIconEvents) {
    TrayIcon* icon = build();
    ASSERT_NE(icon, nullptr);
    struct Case {
        UINT message;
        TrayEventKind kind;
        MouseButton button;
    };
    // Moves and popups name no button and the X buttons have no value of their own, so all of them
    // expect other.
    const std::vector<Case> cases = {
        {WM_LBUTTONDOWN, TrayEventKind::button_down, MouseButton::left},
        {WM_LBUTTONUP, TrayEventKind::button_up, MouseButton::left},
        {WM_LBUTTONDBLCLK, TrayEventKind::double_click, MouseButton::left},
        {WM_RBUTTONDOWN, TrayEventKind::button_down, MouseButton::right},
        {WM_RBUTTONUP, TrayEventKind::button_up, MouseButton::right},
        {WM_MBUTTONUP, TrayEventKind::button_up, MouseButton::middle},
        {WM_XBUTTONDOWN, TrayEventKind::button_down, MouseButton::other},
        {WM_MOUSEMOVE, TrayEventKind::move, MouseButton::other},
        {NIN_POPUPOPEN, TrayEventKind::enter, MouseButton::other},
        {NIN_POPUPCLOSE, TrayEventKind::leave, MouseButton::other},
    };
    for (const auto& c : cases) {
        events.clear();
        shell_sends(icon, c.message);
        ASSERT_EQ(events.size(), 1u) << c.message;
        EXPECT_EQ(events[0].kind, c.kind) << c.message;
        EXPECT_EQ(events[0].button, c.button) << c.message;
    }
    // The shell's own selection after a left click is no event of ours, and opens no menu for this icon.
    events.clear();
    // build() leaves menu_on_left_click false, so the event passes by the menu and kind_of() has
    // no kind for it.
    shell_sends(icon, NIN_SELECT);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(chosen.empty());
}

TEST_F(WinTrayTest, MenuCommandReachesTheHandlerByTheCurrentMenu) {
    TrayIcon* icon = build();
    ASSERT_NE(icon, nullptr);
    HWND window = tray_window(*icon);
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(menu_command_id(2), 0), 0);
    ASSERT_TRUE(pump_until([&] { return !chosen.empty(); }));
    // Index 2 travels as command id 3 and comes back as the third item.
    EXPECT_EQ(chosen, (std::vector<std::string>{"quit"}));

    ASSERT_TRUE(icon->set_menu(menu_of({"x", "y"})).has_value());
    chosen.clear();
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(menu_command_id(2), 0), 0);  // no third item any more
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(menu_command_id(1), 0), 0);
    ASSERT_TRUE(pump_until([&] { return !chosen.empty(); }));
    // Posted messages arrive in order, so the id without an item was handled before y; had it
    // called the handler, its entry would stand first.
    EXPECT_EQ(chosen, (std::vector<std::string>{"y"}));
}

TEST_F(WinTrayTest, IconComesBackWhenTheShellRestarts) {
    TrayIcon* icon = build();
    ASSERT_NE(icon, nullptr);
    // What a restarted shell knows: no icon of ours.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = tray_window(*icon);
    // The same window and uID as the icon's own record, or the shell would not find it.
    data.uID = 1;
    ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &data));
    EXPECT_FALSE(icon->set_tooltip("gone").has_value());

    ::SendMessageW(tray_window(*icon), ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    // Success here shows that the message made the window procedure add the icon again.
    EXPECT_TRUE(icon->set_tooltip("back").has_value());
}

TEST_F(WinTrayTest, BalloonsComeFromOurIconsOnly) {
    TrayIcon* icon = build();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(show_balloon(*icon, "Wi-Fi fixed", "Your connection works again.").has_value());
    // Longer than the shell takes, with a pair of surrogates where the title is cut.
    std::string title(62, 't');
    // 62 letters and the pair make 64 units; 63 fit, so the pair goes whole and 62 letters remain.
    title += "\xF0\x9F\x98\x80 and more";
    auto long_one = show_balloon(*icon, title, std::string(1000, 'b'));
    EXPECT_TRUE(long_one.has_value()) << long_one.error();

    FakeTrayIcon foreign(TrayIconOptions{});
    // A TrayIcon of another class fails the cast in both functions: one answers with an error, the
    // other with null.
    EXPECT_FALSE(show_balloon(foreign, "t", "b").has_value());
    EXPECT_EQ(tray_window(foreign), nullptr);
}

}  // namespace
}  // namespace tinkerly::desktop
