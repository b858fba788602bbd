/*
 * Covers the decisions of the opener with tables of addresses: what may be opened, and what
 * becomes of a navigation. No browser is started, because the one call to open_url uses an address
 * that is refused.
 */
#include "desktop/opener.hpp"

#include <gtest/gtest.h>

namespace tinkerly::desktop {
namespace {

TEST(Opener, AllowListTable) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // Many refused rows are near misses of an allowed one, differing in a single point: scheme,
    // user info, a longer host, a port or a dot segment. The "evil.example" row with an allowed
    // address in its path shows that only the real host counts. The upper-case row passes because
    // scheme and host are compared without case.
    const Case cases[] = {
        {"https://onedrive.live.com/?id=root", true},
        {"https://drive.google.com/drive/my-drive", true},
        {"https://www.dropbox.com/home", true},
        {"https://www.icloud.com/photos", true},
        {"https://tinkerly.app/help", true},
        {"HTTPS://TINKERLY.APP/", true},
        {"https://api.tinkerly.app/auth/device?code=1", true},
        {"https://api.tinkerly.app/v1/account", false},
        {"https://github.com/tinkerly-app/tinkerly", true},
        {"https://github.com/tinkerly-app/tinkerly/", true},
        {"https://github.com/tinkerly-app/tinkerly/issues", false},
        {"http://drive.google.com/", false},
        {"https://drive.google.com@evil.example/", false},
        {"https://drive.google.com.evil.example/", false},
        {"https://drive.google.com:8443/", false},
        {"https://api.tinkerly.app/auth/../v1/account", false},
        {"https://api.tinkerly.app/auth/%2e%2e/v1", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"mailto:help@tinkerly.app", false},
        {"https://evil.example/https://drive.google.com/", false},
        {"", false},
    };
    // The address is printed on failure, since all rows share this one line.
    for (const auto& c : cases) EXPECT_EQ(opener_allows(c.url), c.allowed) << c.url;
}

// The refusal must repeat the address as it was given, so the caller can show which link was
// blocked.
TEST(Opener, RefusedAddressIsNotStarted) {
    auto r = open_url("https://evil.example/");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "not allowed to open https://evil.example/");
}

TEST(Opener, NavigationStaysOnOurOriginAndLinksForANewWindowGoOutside) {
    struct Case {
        const char* uri;
        bool new_window;
        NavigationVerdict verdict;
    };
    const Case cases[] = {
        {"tinkerly://localhost/", false, NavigationVerdict::allow},
        {"tinkerly://localhost", false, NavigationVerdict::allow},
        {"tinkerly://localhost/settings", false, NavigationVerdict::allow},
        {"about:blank", false, NavigationVerdict::allow},
        {"blob:tinkerly://localhost/1", false, NavigationVerdict::allow},
        {"tinkerly://localhost.evil/", false, NavigationVerdict::deny},
        {"https://tinkerly.app/", false, NavigationVerdict::deny},
        {"https://tinkerly.app/", true, NavigationVerdict::open_outside},
        {"mailto:help@tinkerly.app", true, NavigationVerdict::open_outside},
        {"tel:+100", true, NavigationVerdict::open_outside},
        {"tinkerly://localhost/", true, NavigationVerdict::deny},
        {"file:///etc/passwd", true, NavigationVerdict::deny},
    };
    for (const auto& c : cases) EXPECT_EQ(navigation_verdict(c.uri, c.new_window), c.verdict) << c.uri;
}

}  // namespace
}  // namespace tinkerly::desktop
