/*
 * Checks the lookup tables for actions, app kinds and element kinds in both directions where a
 * reverse lookup is tested, along with the values a fresh Element starts with.
 */
#include "a11y/records/records.hpp"

#include <gtest/gtest.h>

namespace tinkerly::a11y {
namespace {

TEST(Records, ActionWordsRoundTripExactly) {
  // The cast relies on the Action values running from 0 to action_count - 1 without gaps.
  for (int i = 0; i < action_count; ++i) {
    auto action = static_cast<Action>(i);
    EXPECT_EQ(action_from_word(action_word(action)), action);
  }
  EXPECT_EQ(action_word(Action::SetValue), "set_value");
  // Lookup is exact: neither a capital letter nor a trailing blank is forgiven, so callers have to
  // clean the word first.
  EXPECT_EQ(action_from_word("Toggle"), std::nullopt);
  EXPECT_EQ(action_from_word("toggle "), std::nullopt);
}

TEST(Records, AppKindTables) {
  EXPECT_EQ(app_key(AppKind::App), "app");
  EXPECT_EQ(app_display_name(AppKind::App), "the app");
  EXPECT_EQ(app_display_name(AppKind::ControlPanel), "Control Panel");
  EXPECT_EQ(app_kind_from_key("device_manager"), AppKind::DeviceManager);
  // None has an empty key rather than a missing one.
  EXPECT_EQ(app_key(AppKind::None), "");
  EXPECT_FALSE(is_browser(AppKind::SystemSettings));
  EXPECT_TRUE(is_browser(AppKind::Safari));
  EXPECT_TRUE(is_browser(AppKind::Firefox));
  EXPECT_FALSE(is_browser(AppKind::App));
  EXPECT_FALSE(is_browser(AppKind::None));
}

TEST(Records, ElementKindWordsAndLetters) {
  EXPECT_EQ(role_word(ElementKind::ListBox), "list box");
  EXPECT_EQ(ref_letter(ElementKind::Tab), 'a');
  EXPECT_EQ(ref_letter(ElementKind::MenuItem), 'm');
  EXPECT_EQ(ref_letter(ElementKind::Text), std::nullopt);
  EXPECT_TRUE(is_actionable(ElementKind::MenuItem));
  EXPECT_FALSE(is_actionable(ElementKind::Text));
  Element e;
  EXPECT_EQ(e.toggle, state_none);
  EXPECT_EQ(e.kind, ElementKind::Group);
}

}  // namespace
}  // namespace tinkerly::a11y
