/*
 * Checks the reading side against hand-written lines and against lines the renderer has just
 * produced, so the pattern and the renderer cannot drift apart unnoticed. The comparison tests
 * build outlines from numbered buttons, which makes the number of changed lines easy to count. The
 * last test renders twice with one registry to separate what a session knows from what an outline
 * shows.
 */
#include "a11y/outline/outline_text.hpp"

#include <gtest/gtest.h>

#include "a11y/outline/outline.hpp"
#include "a11y/outline/test_tree.hpp"

namespace tinkerly::a11y {
namespace {

using namespace test_tree;

// The defaults describe a plain line: no value, not selected, and 2 for neither on nor off.
OutlineLine line(std::string ref, std::string role, std::string name, std::optional<std::string> value = {},
                 bool selected = false, std::uint8_t toggle = 2) {
  return {std::move(ref), std::move(role), std::move(name), std::move(value), selected, toggle};
}

TEST(ParseOutlineLine, ElementLines) {
  struct Case {
    std::string text;
    OutlineLine parsed;
  };
  // Expanded, collapsed and disabled are accepted but have no field, so they leave no trace in the
  // result. A value of "" is present and empty, whereas [hidden] and [account] give no value at
  // all.
  const Case cases[] = {
      {"[b3] button \"OK\"", line("b3", "button", "OK")},
      {"    [c1] toggle \"Wi-Fi\" on (disabled)", line("c1", "toggle", "Wi-Fi", {}, false, 1)},
      {"[c2] toggle \"Wi-Fi\" off", line("c2", "toggle", "Wi-Fi", {}, false, 0)},
      {"[t1] text field \"Password\" = [hidden]", line("t1", "text field", "Password")},
      {"[t2] text field \"Name\" = \"\"", line("t2", "text field", "Name", "")},
      {"[x1] list box [account] expanded = \"Large\"", line("x1", "list box", "[account]", "Large")},
      {"[l1] link \"Docs\" = [account]", line("l1", "link", "Docs")},
      {"[e10] tree item \"Disks\" collapsed selected", line("e10", "tree item", "Disks", {}, true)},
      {"[r1] radio \"Dark\" off selected = \"x\" (disabled)", line("r1", "radio", "Dark", "x", true, 0)},
      {"[m1] menu item \"\"", line("m1", "menu item", "")},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_outline_line(c.text), c.parsed) << c.text;
}

TEST(ParseOutlineLine, OtherLinesAreNotElementLines) {
  // The bracketed lines each break one rule: a capital ref letter, a capital in the role, a name
  // without quotes, a ref without digits.
  const char* lines[] = {
      "text \"Hello\"",
      "  heading \"Bluetooth\"",
      "group \"Navigation\":",
      "window \"Remove?\":",
      "window \"Settings\"",
      "window",
      "… 3 more elements not shown: scroll, or open the page they are on.",
      "[B1] button \"x\"",
      "[b1] Button \"x\"",
      "[b1] button x",
      "[b] button \"x\"",
      "",
  };
  for (const char* text : lines) EXPECT_EQ(parse_outline_line(text), std::nullopt) << text;
}

TEST(ParseOutlineLine, RoundTripOfRenderedLines) {
  struct Case {
    E element;
    OutlineLine parsed;  // ref left empty: checked separately
  };
  // Expected parts are those after rendering: double quotes have become apostrophes, the PIN is
  // gone, and the mail address is the mark although no user names are passed.
  const Case cases[] = {
      {button("Apply"), line("", "button", "Apply")},
      {toggle("Wi-Fi").on(), line("", "toggle", "Wi-Fi", {}, false, 1)},
      {radio("Light").off().selected(), line("", "radio", "Light", {}, true, 0)},
      {field("Search").value("wifi"), line("", "text field", "Search", "wifi")},
      {field("PIN").password().value("1234"), line("", "text field", "PIN")},
      {link("Say \"hi\"").disabled(), line("", "link", "Say 'hi'")},
      {item("Printer").selected(), line("", "item", "Printer", {}, true)},
      {list_box("Mode").collapsed().value("Auto"), line("", "list box", "Mode", "Auto")},
      {slider("Volume").value("30"), line("", "slider", "Volume", "30")},
      {tab("General").selected(), line("", "tab", "General", {}, true)},
      {tree_item("Disks").expanded(), line("", "tree item", "Disks")},
      {menu_item("maria@example.com"), line("", "menu item", "[account]")},
  };
  // The text, heading and group come first to put lines without refs among the rendered ones. The
  // loop below has to pass over them.
  Element window = test_tree::window("Round trip").kids({text("plain"), heading("head"), group("G").kids({text("in")})});
  // The order of the cases is the order of the lines, which is what lets the loop pair them by
  // counting.
  for (const auto& c : cases) window.children.push_back(c.element);
  RefRegistry registry;
  Outline outline = render_outline(window, registry, READ_LIMITS, {});

  std::size_t parsed_lines = 0;
  std::size_t start = 0;
  while (start < outline.text.size()) {
    // Every rendered line ends in a newline, so a line end is always found here.
    std::size_t end = outline.text.find('\n', start);
    std::string text = outline.text.substr(start, end - start);
    start = end + 1;
    auto parsed = parse_outline_line(text);
    if (!parsed) {
      // A skipped line must not start with a bracket, or an element line the pattern failed to
      // read would go unnoticed.
      EXPECT_FALSE(text.find('[') == 0) << text;
      continue;
    }
    // Stops the test before an extra element line could index past the table.
    ASSERT_LT(parsed_lines, std::size(cases));
    const Case& c = cases[parsed_lines++];
    OutlineLine expected = c.parsed;
    // The ref is taken over because the table leaves it empty. The registry check below proves
    // that it belongs to the right element.
    expected.ref = parsed->ref;
    EXPECT_EQ(*parsed, expected) << text;
    // The whole line equals the stored one only because the cases are direct children of the
    // window and have no indentation.
    EXPECT_EQ(outline.refs.at(parsed->ref).line, text);
    EXPECT_EQ(registry.lookup_ref(parsed->ref), c.element.e.id);
  }
  // Without this, cases that rendered no line would pass silently.
  EXPECT_EQ(parsed_lines, std::size(cases));
}

// Adds a window line in front, so an outline of n given lines has n + 1. The shares below are
// taken of that total.
std::string outline_of(const std::vector<std::string>& lines) {
  std::string text = "window \"W\"\n";
  for (const auto& l : lines) text += l + "\n";
  return text;
}

// Numbers run from `from` to from + count - 1. Ranges that don't overlap give lines with nothing
// in common.
std::vector<std::string> buttons(int from, int count) {
  std::vector<std::string> lines;
  for (int i = from; i < from + count; ++i) lines.push_back("[b" + std::to_string(i) + "] button \"B" + std::to_string(i) + "\"");
  return lines;
}

TEST(OutlineChanges, OrderAndIndentationDoNotCount) {
  EXPECT_EQ(outline_changes("window\n", "window\n"), "no change");
  EXPECT_EQ(outline_changes(outline_of({"group \"G\":", "  [b1] button \"A\"", "  text \"x\""}),
                            outline_of({"text \"x\"", "group \"G\":", "[b1] button \"A\""})),
            "no change");
  // The two strings differ in their bytes, so the answer comes from comparing trimmed lines and
  // not from the early equality test.
  EXPECT_EQ(outline_changes("window\r\n[b1] button \"A\"\r\n", "window\n[b1] button \"A\"\n"), "no change");
}

TEST(OutlineChanges, RemovedThenAddedLines) {
  // The unchanged button moves and loses its indentation but is not listed. A changed state counts
  // as one line removed and one added.
  EXPECT_EQ(outline_changes(outline_of({"[c1] toggle \"Wi-Fi\" off", "[b1] button \"OK\""}),
                            outline_of({"  [b1] button \"OK\"", "[c1] toggle \"Wi-Fi\" on"})),
            "- [c1] toggle \"Wi-Fi\" off\n+ [c1] toggle \"Wi-Fi\" on");
  // A line that occurs twice is listed twice.
  EXPECT_EQ(outline_changes(outline_of({"text \"x\"", "  text \"x\""}), outline_of({"text \"y\""})),
            "- text \"x\"\n- text \"x\"\n+ text \"y\"");
  EXPECT_EQ(outline_changes(outline_of({}), outline_of({"[b1] button \"New\""})), "+ [b1] button \"New\"");
}

TEST(OutlineChanges, WholeOutlineWhenMostOfItChanged) {
  struct Case {
    std::vector<std::string> before;
    std::vector<std::string> after;
    bool whole;
  };
  // Takes the first list by value so it can be extended and returned without touching the
  // caller's.
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Both conditions must hold. In the third case 8 changes of 5 lines are far above 60 %, yet 8 is
  // not more than 8, so they are listed. In the first, 10 is more than 8, but 100 lines allow up
  // to 60 changes.
  const Case cases[] = {
      // 10 changed lines (5 out, 5 in) among 100 lines: listed.
      {buttons(1, 99), join(buttons(1, 94), buttons(200, 5)), false},
      // 10 changed lines in a window of 12 lines: the whole new outline.
      {buttons(1, 11), join(buttons(1, 6), buttons(200, 5)), true},
      // Exactly 8 changed lines never give the whole outline.
      {buttons(1, 4), buttons(200, 4), false},
      // 9 changed lines: whole while they are more than 60 % of the new outline's lines.
      {join(buttons(1, 13), buttons(100, 9)), buttons(1, 13), true},   // 9 of 14
      {join(buttons(1, 14), buttons(100, 9)), buttons(1, 14), false},  // 9 of 15
  };
  for (const auto& c : cases) {
    std::string before = outline_of(c.before);
    std::string after = outline_of(c.after);
    std::string changes = outline_changes(before, after);
    if (c.whole) {
      EXPECT_EQ(changes, "the window changed:\n" + after);
    } else {
      EXPECT_FALSE(changes.starts_with("the window changed:")) << changes;
      // Each listed case removes at least one line, and removed lines come first, so the answer
      // has to begin with "- ".
      EXPECT_TRUE(changes.starts_with("- ")) << changes;
    }
  }
  // With an empty new outline the share is taken of one line.
  EXPECT_EQ(outline_changes(outline_of(buttons(1, 9)), ""), "the window changed:\n");
}

TEST(RefInLastOutline, OnlyRefsOfTheLastOutlineCount) {
  RefRegistry registry;
  Outline first = render_outline(test_tree::window("").kids({button("A").id("1"), button("B").id("2")}), registry,
                                 READ_LIMITS, {});
  // The shared registry lets B keep b2 although it is now the only button. A new one would have
  // called it b1.
  Outline last = render_outline(test_tree::window("").kids({button("B").id("2")}), registry, READ_LIMITS, {});
  // Asserted first because the next line reads through the result.
  ASSERT_TRUE(ref_in_last_outline(&last, "b2"));
  EXPECT_EQ(ref_in_last_outline(&last, "b2")->line, "[b2] button \"B\"");
  EXPECT_EQ(ref_in_last_outline(&first, "b1")->line, "[b1] button \"A\"");
  // b1 is still known to the session, but the last outline dropped it.
  EXPECT_EQ(registry.lookup_ref("b1"), "1");
  EXPECT_EQ(ref_in_last_outline(&last, "b1").error(),
            (A11yError{code::stale_ref, "b1 is not in the last outline: read again."}));
  // A null outline stands for a session without a read so far, and gives the same kind of error as
  // a dropped ref.
  EXPECT_EQ(ref_in_last_outline(nullptr, "b2").error(),
            (A11yError{code::stale_ref, "b2 is not in the last outline: read again."}));
}

}  // namespace
}  // namespace tinkerly::a11y
