/*
 * Checks the allow list against a table of addresses, and that a refused address comes back from
 * open_url as an error.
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
    // Several refused rows look allowed at first sight: a permitted host used as user info, as the
    // start of a longer host, or inside another site's path. The two /auth/ rows with dot segments
    // do begin with the permitted prefix, so it is the segment check that stops them.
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
    for (const auto& c : cases) EXPECT_EQ(opener_allows(c.url), c.allowed) << c.url;
}

// This wording comes from the check ahead of the spawn, so the test opens no browser.
TEST(Opener, RefusedAddressIsNotStarted) {
    auto r = open_url("https://evil.example/");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "not allowed to open https://evil.example/");
}

}  // namespace
}  // namespace tinkerly::desktop
