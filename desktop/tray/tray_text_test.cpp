/*
 * Checks both text functions against literal results: the first test runs a table of texts and
 * buffer sizes through fit_utf16, the second calls literal_menu_text directly.
 */
#include "desktop/tray/tray_text.hpp"

#include <gtest/gtest.h>

namespace tinkerly::desktop {
namespace {

TEST(TrayText, FitsTheBufferOnCodePointBoundaries) {
    const std::string a62(62, 'a');
    const std::u16string w62(62, u'a');
    std::string e63;
    for (int i = 0; i < 63; ++i) e63 += "\xC3\xA9";  // é: two bytes, one unit
    struct Case {
        std::string text;
        std::size_t units;
        std::u16string expected;
    };
    // A buffer of 64 units holds 63 and the zero, so 63 letters stay whole and a 64th is dropped.
    // 62 letters plus a pair make 64 units: a cut at 63 would split the pair, so 62 remain.
    const std::vector<Case> cases = {
        {"", kBalloonTitleUnits, u""},
        {"Fixing your Wi-Fi", kBalloonTitleUnits, u"Fixing your Wi-Fi"},
        {std::string(63, 'a'), kBalloonTitleUnits, std::u16string(63, u'a')},
        {std::string(64, 'a'), kBalloonTitleUnits, std::u16string(63, u'a')},
        {e63 + "\xC3\xA9", kBalloonTitleUnits, std::u16string(63, u'\u00e9')},
        // A pair that would end on its first half goes whole; one that fits stays.
        {a62 + "\xF0\x9F\x98\x80", kBalloonTitleUnits, w62},
        {a62.substr(1) + "\xF0\x9F\x98\x80", kBalloonTitleUnits, w62.substr(1) + u"\U0001F600"},
        {"bad \xFF byte", kBalloonBodyUnits, u"bad \uFFFD byte"},
        {"x", 1, u""},
        {std::string(300, 'b'), kBalloonBodyUnits, std::u16string(255, u'b')},
    };
    for (const auto& c : cases) {
        const std::u16string fitted = fit_utf16(c.text, c.units);
        EXPECT_EQ(fitted, c.expected) << c.text.substr(0, 20) << " in " << c.units;
        // Strictly less, so that the terminating zero has a place even when units is 1.
        EXPECT_LT(fitted.size(), c.units);
    }
}

TEST(TrayText, MenuTextKeepsItsAmpersands) {
    EXPECT_EQ(literal_menu_text("Fix & restart"), "Fix && restart");
    EXPECT_EQ(literal_menu_text("&&"), "&&&&");
    EXPECT_EQ(literal_menu_text("Öffnen"), "Öffnen");
}

}  // namespace
}  // namespace tinkerly::desktop
