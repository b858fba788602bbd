// Whole outlines of small windows, read the way a window read does it: the private-content pass for browser
// and app windows only, then the rendering.
#include <gtest/gtest.h>

#include "a11y/outline/outline.hpp"
#include "a11y/outline/redact.hpp"
#include "a11y/outline/test_tree.hpp"

namespace tinkerly::a11y {
namespace {

using namespace test_tree;

Outline read(const Element& window, AppKind kind, std::vector<std::string> user_names, RefRegistry& registry,
             OutlineLimits limits = READ_LIMITS) {
  Element tree = window;
  bool after_personal_label = false;
  // Kinds are compared by number, so the order of AppKind decides which windows get the
  // private-content pass; a kind inserted below 4 would shift the bound. The same user names go to
  // the pass and to the rendering.
  if (static_cast<int>(kind) >= 4) tree = hide_private_elements(std::move(tree), user_names, after_personal_label);
  return render_outline(tree, registry, limits, user_names);
}

// Covers how names are found and lines saved. The first heading repeats the window title and is
// dropped, while "Network & internet" comes back as a heading because the line just before it has
// another name. The text "Wi-Fi" gives its name to the unnamed toggle and loses its own line.
// "Airplane mode" lends its name to the toggle inside it.
TEST(GoldenOutline, SettingsPage) {
  Element window = test_tree::window("Settings").kids({
      heading("Settings"),
      button("").role("BackButton"),
      group("Navigation").kids({
          item("System"),
          item("Network & internet").selected(),
          item("Bluetooth & devices"),
      }),
      heading("Network & internet"),
      text("Wi-Fi"),
      toggle("").on(),
      item("Airplane mode").kids({toggle("").off()}),
      item("Mobile hotspot").kids({toggle("").off().disabled(), button("")}),
      slider("Data limit").value("40"),
      list_box("Network profile type").collapsed().value("Private"),
      group("").kids({group("Empty")}),
      link("Advanced network settings"),
      button("Help").role("HelpButton"),
  });
  RefRegistry registry;
  // The unnamed button under "Mobile hotspot" has no role to take a name from, so it gets neither
  // a line nor a ref, and "Help" is b2. The group "Empty" has nothing below it and its line is
  // removed.
  EXPECT_EQ(read(window, AppKind::Settings, {}, registry).text,
            "window \"Settings\"\n"
            "[b1] button \"Back\"\n"
            "group \"Navigation\":\n"
            "  [i1] item \"System\"\n"
            "  [i2] item \"Network & internet\" selected\n"
            "  [i3] item \"Bluetooth & devices\"\n"
            "heading \"Network & internet\"\n"
            "[c1] toggle \"Wi-Fi\" on\n"
            "[i4] item \"Airplane mode\"\n"
            "  [c2] toggle \"Airplane mode\" off\n"
            "[i5] item \"Mobile hotspot\"\n"
            "  [c3] toggle \"Mobile hotspot\" off (disabled)\n"
            "[s1] slider \"Data limit\" = \"40\"\n"
            "[x1] list box \"Network profile type\" collapsed = \"Private\"\n"
            "[l1] link \"Advanced network settings\"\n"
            "[b2] button \"Help\"\n");
}

// Covers what a browser page may show once private content is taken out. The groups "Latest from
// the community" and "Comments" and the article go with all they hold, yet the button "Comments"
// stays: the word alone does not remove a control. The link naming mrossi84 is hidden although
// only "Maria Rossi" is passed in.
TEST(GoldenOutline, BrowserPageWithFormAndFeed) {
  Element window = test_tree::window("Sign up – Example Shop").kids({
      button("").role("BackButton"),
      field("Search or enter web address").value("shop.example/signup"),
      group("Your account").kids({
          text("User name"),
          text("mrossi84"),
          text("Phone"),
          text("+39 333 123 4567"),
      }),
      group("Sign up").kids({
          text("Name"),
          field("Name").value("Maria Rossi"),
          field("Email").value("maria.rossi@example.com"),  // named like a mail area: left out whole
          field("Card number"),
          list_box("Expiry month").collapsed().value("04"),
          text("Security code"),
          field("CVC"),
          toggle("Keep me signed in").off(),
          button("Create account"),
      }),
      group("Latest from the community").role("feed").kids({item("Great shoes!"), item("Fast delivery")}),
      group("Comments").kids({text("Nice shop")}),
      group("").role("article").kids({text("Our story")}),
      button("Comments"),
      text("Signed in as Maria Rossi"),
      link("Help for mrossi84"),
  });
  RefRegistry registry;
  // The Email field is gone before refs are given out, so "Card number" is t3 and no number is
  // skipped. "Card number" and "CVC" have no value in the tree and still show [hidden], so the
  // outline does not tell an empty field from a filled one. A private name replaces the whole
  // text, as in "Signed in as Maria Rossi".
  EXPECT_EQ(read(window, AppKind::Edge, {"Maria Rossi"}, registry).text,
            "window \"Sign up – Example Shop\"\n"
            "[b1] button \"Back\"\n"
            "[t1] text field \"Search or enter web address\" = \"shop.example/signup\"\n"
            "group \"Your account\":\n"
            "  text \"User name\"\n"
            "  text [account]\n"
            "  text \"Phone\"\n"
            "group \"Sign up\":\n"
            "  [t2] text field \"Name\" = [hidden]\n"
            "  [t3] text field \"Card number\" = [hidden]\n"
            "  [x1] list box \"Expiry month\" collapsed = [hidden]\n"
            "  text \"[hidden]\"\n"
            "  [t4] text field \"CVC\" = [hidden]\n"
            "  [c1] toggle \"Keep me signed in\" off\n"
            "  [b2] button \"Create account\"\n"
            "[b3] button \"Comments\"\n"
            "text [account]\n"
            "[l1] link [account]\n");
}

// Number groups that look alike must be told apart: addresses, the subnet mask and the firmware
// version stay readable, while the hotline number and the device named after the user become
// [account].
TEST(GoldenOutline, RouterPageKeepsAddressesAndIsCutToItsLimits) {
  Element window = test_tree::window("Home router – 192.168.1.1").kids({
      field("Address and search bar").value("http://192.168.1.1/status"),
      heading("Status"),
      group("Internet").kids({
          text("IP address"),
          text("192.168.1.1"),
          text("Subnet mask"),
          text("255.255.255.0"),
          text("DNS servers"),
          text("1.1.1.1 8.8.8.8"),
          text("Firmware version"),
          text("10.0.19045.3803"),
          text("Support hotline"),
          text("+49 30 1234 5678"),
      }),
      button("Restart"),
      group("Connected devices").kids({
          item("Laptop (192.168.1.20)"),
          item("Maria's phone"),
          item("TV"),
          item("Printer"),
          item("Tablet"),
      }),
      link("Log out"),
  });
  RefRegistry registry;
  OutlineLimits limits = READ_LIMITS;
  limits.max_elements = 18;
  EXPECT_EQ(read(window, AppKind::Chrome, {"Maria Rossi", "maria"}, registry, limits).text,
            "window \"Home router – 192.168.1.1\"\n"
            "[t1] text field \"Address and search bar\" = \"http://192.168.1.1/status\"\n"
            "heading \"Status\"\n"
            "group \"Internet\":\n"
            "  text \"IP address\"\n"
            "  text \"192.168.1.1\"\n"
            "  text \"Subnet mask\"\n"
            "  text \"255.255.255.0\"\n"
            "  text \"DNS servers\"\n"
            "  text \"1.1.1.1 8.8.8.8\"\n"
            "  text \"Firmware version\"\n"
            "  text \"10.0.19045.3803\"\n"
            "  text \"Support hotline\"\n"
            "  text [account]\n"
            "[b1] button \"Restart\"\n"
            "group \"Connected devices\":\n"
            "  [i1] item \"Laptop (192.168.1.20)\"\n"
            "  [i2] item [account]\n"
            "  [i3] item \"TV\"\n"
            "… 3 more elements not shown: scroll, or open the page they are on.\n");
}

// Covers repeats, nesting and cutting. The text that repeats the dialog's name and the second
// "Surface Headphones" text add no line. "Details" holds only a group that is itself empty, so
// both lines go. Double quotes inside a text turn into single ones. The link is cut after 80
// characters, in the middle of "before", and the ellipsis comes on top of the 80.
TEST(GoldenOutline, DialogOverSettings) {
  Element window = test_tree::window("Settings").kids({
      heading("Bluetooth & devices"),
      dialog("Remove this device?").kids({
          text("Remove this device?"),
          text("The \"Surface Headphones\" will need to be paired again."),
          text("The \"Surface Headphones\" will need to be paired again."),
          button("OK").actions({}).kids({button("OK").id("7.7").actions({Action::Invoke})}),
          button("Cancel"),
          group("Details").kids({group("").kids({group("More details")})}),
          link("This device was last connected on Monday, and it will need to be paired again before you use it."),
      }),
      button("").role("closeButton"),
  });
  RefRegistry registry;
  Outline outline = read(window, AppKind::Settings, {}, registry);
  EXPECT_EQ(outline.text,
            "window \"Settings\"\n"
            "heading \"Bluetooth & devices\"\n"
            "window \"Remove this device?\":\n"
            "  text \"The 'Surface Headphones' will need to be paired again.\"\n"
            "  [b1] button \"OK\"\n"
            "  [b2] button \"Cancel\"\n"
            "  [l1] link \"This device was last connected on Monday, and it will need to be paired again be…\"\n"
            "[b3] button \"Close\"\n");
  // The outer OK button has no actions, so the inner one of the same name is merged into it and b1
  // must lead to the inner id, the one that can be invoked.
  EXPECT_EQ(registry.lookup_ref("b1"), "7.7");
  EXPECT_EQ(outline.refs.at("b1").element_actions, std::vector<Action>{Action::Invoke});
}

}  // namespace
}  // namespace tinkerly::a11y
