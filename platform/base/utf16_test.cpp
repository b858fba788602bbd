/*
 * Checks both directions of the conversion, but the way back from the table only where nothing was
 * replaced, since U+FFFD no longer tells which surrogate it stood for.
 */
#include "platform/base/utf16.hpp"

#include <gtest/gtest.h>

namespace tinkerly::platform {
namespace {

TEST(WideText, RoundTripsEveryPlaneAndReplacesUnpairedSurrogates) {
  struct Case {
    std::u16string wide;
    std::string utf8;
  };
  // In the last case the first lead is replaced alone, and the second still pairs with its trail.
  const Case cases[] = {
      {u"", ""},
      {u"Wi-Fi", "Wi-Fi"},
      {u"Zo\u00eb \u20ac", "Zo\xc3\xab \xe2\x82\xac"},
      {u"\U0001F600", "\xf0\x9f\x98\x80"},
      {u"a\xd800" u"b", "a\xef\xbf\xbd" "b"},      // lead without trail
      {u"\xdc00" u"x", "\xef\xbf\xbd" "x"},        // trail without lead
      {u"\xd83d", "\xef\xbf\xbd"},                 // lead at the end
      {u"\xd83d\xd83d\xde00", "\xef\xbf\xbd\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_from_utf16(c.wide), c.utf8);
    if (c.utf8.find("\xef\xbf\xbd") == std::string::npos) {
      EXPECT_EQ(utf16_from_utf8(c.utf8), c.wide);
    }
  }
  // The cut-off E2 82 becomes one U+FFFD, not two.
  EXPECT_EQ(utf16_from_utf8("a\xff" "b\xe2\x82"), u"a\xfffd" u"b\xfffd");
}

}  // namespace
}  // namespace tinkerly::platform
