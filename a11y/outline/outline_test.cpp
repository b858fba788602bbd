/*
 * These tests build small element trees, render them and compare the exact text, so a change of
 * spacing, suffix order or numbering shows up at once. Some also look into the ref map of the
 * outline and the registry, which live for different spans: the map describes one read, the
 * registry a session. The last two tests call the quoting function directly, then check that names
 * and values in a rendered line pass through it.
 */
#include "a11y/outline/outline.hpp"

#include <gtest/gtest.h>

#include "a11y/outline/test_tree.hpp"

namespace tinkerly::a11y {
namespace {

using namespace test_tree;

// Keeps only the text. Tests that also need the refs call render_outline themselves.
std::string render(const Element& window, RefRegistry& registry, OutlineLimits limits = READ_LIMITS,
                   std::vector<std::string> user_names = {}) {
  return render_outline(window, registry, limits, user_names).text;
}

// A new registry for each call makes numbering start at 1 for every letter, so expected lines
// don't depend on earlier renders in the same test.
std::string render(const Element& window) {
  RefRegistry registry;
  return render(window, registry);
}

// A title of nothing but white space counts as no title, and then the quotes are left out too.
TEST(RenderOutline, WindowLineAlone) {
  EXPECT_EQ(render(test_tree::window("Calculator")), "window \"Calculator\"\n");
  EXPECT_EQ(render(test_tree::window("  ")), "window\n");
  EXPECT_EQ(render(test_tree::window("")), "window\n");
}

TEST(RenderOutline, NamesDerivedFromTheRoleText) {
  struct Case {
    std::string role;
    std::string line;  // empty: no line
  };
  // Word boundaries come from capitals, underscores and hyphens, and some words are replaced:
  // "DeleteItem" gives "Remove", and "btn_minimise-2" gives "Minimize" with its prefix and number
  // gone. Where no usable word remains, as in "HTMLView", the button stays unnamed and shows no
  // line.
  const Case cases[] = {
      {"BackButton", "[b1] button \"Back\""},
      {"fullScreenToggle", "[b1] button \"Full screen\""},
      {"DeleteItem", "[b1] button \"Remove\""},
      {"HTMLHelpView", "[b1] button \"Help\""},
      {"btn_minimise-2", "[b1] button \"Minimize\""},
      {"FullscreenButton", "[b1] button \"Full screen\""},
      {"HTMLView", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    // With an empty expected line the window line must stand alone.
    std::string expected = "window\n" + (c.line.empty() ? "" : c.line + "\n");
    EXPECT_EQ(render(test_tree::window("").kids({button("").role(c.role)})), expected) << c.role;
  }
  // Only actionable elements take a derived name.
  EXPECT_EQ(render(test_tree::window("").kids({text("").role("BackButton")})), "window\n");
}

// A label text directly before a control either names it, and then loses its own line, or stays a
// line of its own.
TEST(RenderOutline, TextLabelMergesIntoTheNextControl) {
  EXPECT_EQ(render(test_tree::window("").kids({text("Wi-Fi"), toggle("").on()})),
            "window\n[c1] toggle \"Wi-Fi\" on\n");
  // The names are compared without their outer white space, so " Wi-Fi " equals the label and the
  // label's line is still dropped.
  EXPECT_EQ(render(test_tree::window("").kids({text("Wi-Fi"), toggle(" Wi-Fi ").off()})),
            "window\n[c1] toggle \"Wi-Fi\" off\n");
  // A control with a different name of its own keeps it, and the text stays because nothing has
  // taken it over.
  EXPECT_EQ(render(test_tree::window("").kids({text("Wi-Fi"), toggle("Bluetooth").on()})),
            "window\ntext \"Wi-Fi\"\n[c1] toggle \"Bluetooth\" on\n");
  // A label merges into a control at its own level, also through a group that shows no line...
  EXPECT_EQ(render(test_tree::window("").kids({text("Wi-Fi"), group("").kids({toggle("").on()})})),
            "window\n[c1] toggle \"Wi-Fi\" on\n");
  // ...but not into one at another level.
  EXPECT_EQ(render(test_tree::window("").kids({group("G").kids({text("Wi-Fi")}), toggle("").on()})),
            "window\ngroup \"G\":\n  text \"Wi-Fi\"\n");
  // A heading in between ends the label.
  EXPECT_EQ(render(test_tree::window("").kids({text("Wi-Fi"), heading("More"), toggle("").on()})),
            "window\ntext \"Wi-Fi\"\nheading \"More\"\n");
}

// The limit of 2 is reached by button A and the toggle. Had the merged label still counted, it
// would have been the second line and the toggle would have been cut. As it is, only button B is
// left for the overflow count.
TEST(RenderOutline, MergedLabelFreesItsLineForTheLimit) {
  OutlineLimits limits = READ_LIMITS;
  limits.max_elements = 2;
  RefRegistry registry;
  EXPECT_EQ(render(test_tree::window("").kids({button("A"), text("Wi-Fi"), toggle("").on(), button("B")}), registry,
                   limits),
            "window\n[b1] button \"A\"\n[c1] toggle \"Wi-Fi\" on\n"
            "… 1 more elements not shown: scroll, or open the page they are on.\n");
}

TEST(RenderOutline, ItemLendsItsNameToItsControls) {
  // The unnamed toggle takes the item's name, but the unnamed button beside it does not and so
  // shows no line.
  EXPECT_EQ(render(test_tree::window("").kids({item("Wi-Fi").kids({toggle("").on(), button("")})})),
            "window\n[i1] item \"Wi-Fi\"\n  [c1] toggle \"Wi-Fi\" on\n");
  // The name passes down through two unnamed groups, and those groups add neither a line nor
  // indentation.
  EXPECT_EQ(render(test_tree::window("").kids(
                {item("Volume").kids({group("").kids({group("").kids({slider("").value("30")})})})})),
            "window\n[i1] item \"Volume\"\n  [s1] slider \"Volume\" = \"30\"\n");
  // An unnamed item takes the name of its first named item child.
  EXPECT_EQ(render(test_tree::window("").kids({item("").kids({item(""), item("Printer")})})),
            "window\n[i1] item \"Printer\"\n");
}

TEST(RenderOutline, SameNamedChildMergesIntoItsParent) {
  // A button without actions holding a same-named one that has them: one line, the inner element's id and
  // actions; the inner element's children take its place.
  Element window = test_tree::window("").kids({
      button("OK").id("9.0").actions({}).kids({
          button("OK").id("9.1").actions({Action::Invoke, Action::Focus}).kids({text("Saves changes")}),
          button("Other").id("9.2"),
      }),
  });
  // The registry is kept in a variable because the text alone cannot tell which of the two
  // elements was kept: only the id behind b1 shows it.
  RefRegistry registry;
  Outline outline = render_outline(window, registry, READ_LIMITS, {});
  EXPECT_EQ(outline.text, "window\n[b1] button \"OK\"\n  text \"Saves changes\"\n  [b2] button \"Other\"\n");
  EXPECT_EQ(registry.lookup_ref("b1"), "9.1");
  EXPECT_EQ(outline.refs.at("b1").element_actions, (std::vector<Action>{Action::Invoke, Action::Focus}));

  // States and values come from the child where the parent has none; the password flag is joined.
  RefRegistry second;
  // The outer list box has no value, state or password flag of its own. The joined flag then
  // decides how the value is written: "Large" is present but comes out as [hidden].
  Outline merged = render_outline(
      test_tree::window("").kids({list_box("Size").kids({list_box("Size").value("Large").expanded().password()})}),
      second, READ_LIMITS, {});
  EXPECT_EQ(merged.text, "window\n[x1] list box \"Size\" expanded = [hidden]\n");
  EXPECT_TRUE(merged.refs.at("x1").password);

  // A toggle does not merge into an item of the same name, but into a toggle it does.
  EXPECT_EQ(render(test_tree::window("").kids({item("Wi-Fi").kids({toggle("Wi-Fi").on()})})),
            "window\n[i1] item \"Wi-Fi\"\n  [c1] toggle \"Wi-Fi\" on\n");
  // Equal names are not enough for a merge, the kinds matter too. Here the outer toggle has no
  // state and takes "on" from the inner one.
  EXPECT_EQ(render(test_tree::window("").kids({toggle("Wi-Fi").kids({toggle("Wi-Fi").on()})})),
            "window\n[c1] toggle \"Wi-Fi\" on\n");
}

TEST(RenderOutline, EmptyGroupsDisappear) {
  // Removal works upwards: Inner has no lines, which leaves Outer without lines as well.
  EXPECT_EQ(render(test_tree::window("").kids({group("Outer").kids({group("Inner")}), button("OK")})),
            "window\n[b1] button \"OK\"\n");
  EXPECT_EQ(render(test_tree::window("").kids({group("Outer").kids({group("Inner").kids({text("Hi")})})})),
            "window\ngroup \"Outer\":\n  group \"Inner\":\n    text \"Hi\"\n");
  // A group whose only line was merged away is empty too.
  EXPECT_EQ(render(test_tree::window("").kids({group("G").kids({button("")})})), "window\n");
}

TEST(RenderOutline, RepeatedTextShowsOncePerGroup) {
  // The repeat is found although a button stands between the two texts, so it is not just a
  // comparison with the previous line.
  EXPECT_EQ(render(test_tree::window("").kids({group("A").kids({text("Same"), button("X"), text("Same")})})),
            "window\ngroup \"A\":\n  text \"Same\"\n  [b1] button \"X\"\n");
  // Each group remembers its own texts, so B may show what A has already shown.
  EXPECT_EQ(render(test_tree::window("").kids(
                {group("A").kids({text("Same")}), group("B").kids({text("Same")})})),
            "window\ngroup \"A\":\n  text \"Same\"\ngroup \"B\":\n  text \"Same\"\n");
}

// The comparison is by name whatever the kind of the two lines: a heading against the window
// title, then a text against a button.
TEST(RenderOutline, NameEqualToThePreviousLineIsSkipped) {
  EXPECT_EQ(render(test_tree::window("Sound").kids({heading("Sound"), heading("Output")})),
            "window \"Sound\"\nheading \"Output\"\n");
  EXPECT_EQ(render(test_tree::window("Sound").kids({button("Output"), text("Output")})),
            "window \"Sound\"\n[b1] button \"Output\"\n");
}

TEST(RenderOutline, StatesAndValues) {
  struct Case {
    E element;
    std::string line;
  };
  // The order of the suffixes is fixed: on or off, expanded or collapsed, selected, the value,
  // then (disabled). A value is left out when it is blank or repeats the name. A password field
  // shows [hidden] whether or not it has a value, so the line does not reveal if something was
  // typed.
  const Case cases[] = {
      {toggle("Wi-Fi").on().disabled(), "[c1] toggle \"Wi-Fi\" on (disabled)"},
      {tree_item("Disks").collapsed().selected(), "[e1] tree item \"Disks\" collapsed selected"},
      {menu_item("View").expanded(), "[m1] menu item \"View\" expanded"},
      {tab("General").selected(), "[a1] tab \"General\" selected"},
      {radio("Dark").off().selected(), "[r1] radio \"Dark\" off selected"},
      {field("Search").value("  hello   world "), "[t1] text field \"Search\" = \"hello world\""},
      {field("Search").value("Search"), "[t1] text field \"Search\""},
      {field("Search").value("   "), "[t1] text field \"Search\""},
      {field("Password").password(), "[t1] text field \"Password\" = [hidden]"},
      {field("Password").password().value("secret"), "[t1] text field \"Password\" = [hidden]"},
      {link("Docs").value("say \"hi\""), "[l1] link \"Docs\" = \"say 'hi'\""},
  };
  for (const auto& c : cases) {
    // One element per window and a new registry per render explain why every ref in the table ends
    // in 1.
    EXPECT_EQ(render(test_tree::window("").kids({c.element})), "window\n" + c.line + "\n");
  }
}

TEST(RenderOutline, RefsStayStableAcrossReads) {
  // The ids link the two trees: button B has id "2" in both, while A is gone from the second and C
  // and D are new.
  Element first = test_tree::window("").kids({button("A").id("1"), button("B").id("2")});
  Element second = test_tree::window("").kids({button("C").id("3"), button("B").id("2"), toggle("D").id("4")});
  RefRegistry registry;
  EXPECT_EQ(render(first, registry), "window\n[b1] button \"A\"\n[b2] button \"B\"\n");
  // A second read of the same tree must not advance the counters.
  EXPECT_EQ(render(first, registry), "window\n[b1] button \"A\"\n[b2] button \"B\"\n");
  Outline outline = render_outline(second, registry, READ_LIMITS, {});
  // C gets b3 although b1 is no longer shown, since a number stays with its element for good. The
  // toggle uses the counter of its own letter and starts at c1.
  EXPECT_EQ(outline.text, "window\n[b3] button \"C\"\n[b2] button \"B\"\n[c1] toggle \"D\"\n");
  EXPECT_FALSE(outline.refs.contains("b1"));  // the last outline's map holds only what it showed
  EXPECT_EQ(registry.lookup_ref("b1"), "1");  // the session's registry still knows it
  EXPECT_EQ(registry.lookup_ref("b9"), std::nullopt);
  // The entry's line carries no indentation and no newline.
  EXPECT_EQ(outline.refs.at("c1"), (RefEntry{{Action::Toggle}, "[c1] toggle \"D\"", false, ElementKind::Toggle}));
}

TEST(RenderOutline, ElementLimitCutsAndCountsTheRest) {
  Element window = test_tree::window("Long");
  // Five buttons more than the limit of 300 lines.
  for (int i = 0; i < 305; ++i) window.children.push_back(button("Button " + std::to_string(i)));
  // The cut element counts with its actionable or named descendants; unnamed plain ones do not count.
  window.children.push_back(group("Tail").kids({text("a"), group("").kids({button(""), text("")})}));
  RefRegistry registry;
  // The overflow count is 8: five buttons, then the group Tail, the text "a" and the unnamed
  // button, which counts because it can be operated. The unnamed group and the empty text add
  // nothing.
  Outline outline = render_outline(window, registry, READ_LIMITS, {});
  std::string text = outline.text;
  // 302 newlines are the window line, 300 element lines and the overflow line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 302);
  EXPECT_TRUE(text.ends_with("[b300] button \"Button 299\"\n"
                             "… 8 more elements not shown: scroll, or open the page they are on.\n"))
      << text.substr(text.size() - 200);
  // Cut elements still got their refs and entries.
  EXPECT_EQ(outline.refs.at("b305").line, "[b305] button \"Button 304\"");
}

TEST(RenderOutline, ByteLimitKeepsTheLineThatCrossesIt) {
  OutlineLimits limits = READ_LIMITS;
  // The window line is not part of the sum. If its 7 bytes counted, the first button would bring
  // the total to 34 and the second would already be cut. Instead the sum goes from 27 to 48, and
  // the third button is left out.
  limits.max_chars = 30;
  RefRegistry registry;
  // The first line counts 26 bytes and its newline; the second crosses 30 and is still shown.
  EXPECT_EQ(render(test_tree::window("").kids({button("Twelve chars"), button("Second"), button("Third")}), registry,
                   limits),
            "window\n[b1] button \"Twelve chars\"\n[b2] button \"Second\"\n"
            "… 1 more elements not shown: scroll, or open the page they are on.\n");
}

// The text in B lies too deep, and the groups, left without lines, vanish with it. No overflow
// line mentions them, unlike elements cut by the other limits.
TEST(RenderOutline, DepthLimitDropsSilently) {
  OutlineLimits limits = READ_LIMITS;
  limits.max_depth = 1;
  RefRegistry registry;
  EXPECT_EQ(render(test_tree::window("").kids({group("A").kids({group("B").kids({text("deep")})}), text("top")}),
                   registry, limits),
            "window\ntext \"top\"\n");
}

TEST(RenderOutline, WindowPassedInIsNotChanged) {
  // The tree holds a label to merge and a name to derive, so rendering has to rewrite labels. It
  // must do that on a copy of its own.
  Element window = test_tree::window("W").kids({text("Wi-Fi"), toggle(""), button("").role("BackButton")});
  Element copy = window;
  RefRegistry registry;
  render(window, registry);
  EXPECT_EQ(window, copy);
}

TEST(QuoteName, CutsCollapsesAndReplacesQuotes) {
  std::string ninety(90, 'n');
  // The limit counts the kept characters only, the "…" comes on top. A text of exactly 80
  // characters is not cut.
  EXPECT_EQ(quote_name({}, ninety, 80), "\"" + std::string(80, 'n') + "…\"");
  EXPECT_EQ(quote_name({}, std::string(80, 'n'), 80), "\"" + std::string(80, 'n') + "\"");
  EXPECT_EQ(quote_name({}, "Say \"cheese\"", 80), "\"Say 'cheese'\"");
  // \xC2\xA0 is the no-break space in UTF-8. It counts as white space and becomes a plain space.
  EXPECT_EQ(quote_name({}, "  two \t\n words\xC2\xA0here ", 80), "\"two words here\"");
  // Cut by characters, never inside one.
  EXPECT_EQ(quote_name({}, "Привет мир", 6), "\"Привет…\"");
}

TEST(QuoteName, AccountNamesBecomeTheMark) {
  const std::vector<std::string> users = {"Al", "Maria"};
  struct Case {
    std::string text;
    bool account;
  };
  // User names are matched as whole words without regard to case, so "Mariana" does not match
  // "Maria". The mail address and the account phrases match by pattern and would do so with no
  // user names given.
  const Case cases[] = {
      {"Maria's files", true},
      {"Files of MARIA", true},
      {"Mariana", false},
      {"Al's files", false},  // shorter than 3 characters: never looked for
      {"Contact maria.rossi@example.com", true},
      {"Sign in with your Microsoft account", true},
      {"Apple ID", true},
      {"Учётная запись Microsoft", true},
      {"Microsoft Store", false},
  };
  for (const auto& c : cases) {
    // The mark comes back without quotes, which sets it apart from a text in quotes.
    EXPECT_EQ(quote_name(users, c.text, 80) == "[account]", c.account) << c.text;
  }
  RefRegistry registry;
  // The value is still written although name and value both end up as the same mark.
  EXPECT_EQ(render(test_tree::window("").kids({button("Maria's files").value("maria")}), registry, READ_LIMITS, users),
            "window\n[b1] button [account] = [account]\n");
}

}  // namespace
}  // namespace tinkerly::a11y
