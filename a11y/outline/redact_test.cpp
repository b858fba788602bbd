/*
 * Checks the private-content pass at three levels: the phone number helpers on bare strings, the
 * pass alone through the tree and names it leaves, and the pass followed by rendering, compared
 * with exact outline text. The pass drops or marks elements itself, but a text it judges private
 * is only collected, and becomes [account] when the renderer receives the collected names. Each
 * run has its own names, label flag and ref registry, so no case depends on an earlier one.
 */
#include "a11y/outline/redact.hpp"

#include <gtest/gtest.h>

#include "a11y/outline/outline.hpp"
#include "a11y/outline/test_tree.hpp"

namespace tinkerly::a11y {
namespace {

using namespace test_tree;

// Both results are kept because the tree alone does not tell which texts were judged private.
struct Pass {
  Element tree;
  std::vector<std::string> private_names;
};

// The names are input and output at once: the user's own names stay in front and the pass appends
// what it finds. The label flag starts false, so a window's first text is not private merely
// because of its position.
Pass run_pass(const Element& window, std::vector<std::string> names = {}) {
  bool after_personal_label = false;
  Element tree = hide_private_elements(window, names, after_personal_label);
  return {std::move(tree), std::move(names)};
}

// Redaction then rendering, the way a browser or app window is read.
std::string read(const Element& window, std::vector<std::string> user_names = {}) {
  // Rendering must use pass.private_names rather than the names given here, or a number found in
  // the tree would be printed in full. The new registry makes refs predictable: each letter counts
  // from 1, as in [b1], [b2], [l1].
  Pass pass = run_pass(window, std::move(user_names));
  RefRegistry registry;
  return render_outline(pass.tree, registry, READ_LIMITS, pass.private_names).text;
}

TEST(PhoneNumbers, FormatsOfTheFourLanguagesAreFound) {
  struct Case {
    std::string text;
    std::string found;  // a number starts at its first digit or plus
  };
  // A no-break space as its two UTF-8 bytes. It is kept apart from the digits because a hex escape
  // runs on over following hex digits, so A0 directly before 06 would be read as one longer
  // escape.
  const std::string nbsp = "\xC2\xA0";
  // Where the two columns differ, an opening bracket was lost: "(030) 123 456 78" is found from
  // its 0 onwards, while the closing bracket inside the number stays.
  const Case cases[] = {
      {"+1 (555) 123-4567", "+1 (555) 123-4567"},
      {"555-123-4567", "555-123-4567"},
      {"+44 20 7946 0958", "+44 20 7946 0958"},
      {"+39 06 1234 5678", "+39 06 1234 5678"},
      {"333 123 4567", "333 123 4567"},
      {"06.1234.5678", "06.1234.5678"},
      {"333.123.4567", "333.123.4567"},
      {"+39" + nbsp + "06" + nbsp + "1234" + nbsp + "5678", "+39" + nbsp + "06" + nbsp + "1234" + nbsp + "5678"},
      {"+49 30 12345678", "+49 30 12345678"},
      {"(030) 123 456 78", "030) 123 456 78"},
      {"0171-1234567", "0171-1234567"},
      {"+7 (495) 123-45-67", "+7 (495) 123-45-67"},
      {"8 (800) 555-35-35", "8 (800) 555-35-35"},
      {"8.800.555.35.35", "8.800.555.35.35"},
      {"044.123.45.67", "044.123.45.67"},
      {"+41 44 123 45 67", "+41 44 123 45 67"},
      {"0123-4567", "0123-4567"},  // the shortest: nine characters
  };
  for (const auto& c : cases) {
    // The words around the number show that the match carries no neighbouring spaces and is
    // reported once.
    EXPECT_EQ(phone_numbers_in("Call " + c.text + " today"), std::vector<std::string>{c.found}) << c.text;
  }
}

TEST(PhoneNumbers, DatesAddressesAndVersionsAreNot) {
  // Dotted versions pass by different rules: 17.10.34202.233 has a five-digit part, 120.0.6099.130
  // a one-digit part after the first. Two addresses with a space or no-break space between them
  // are still only addresses. 12345678 has eight characters, one short of the shortest number.
  const char* texts[] = {
      "2024-03-12",           "12.03.2024",         "12/03/2024 10",     "192.168.1.1",      "192.168.178.254",
      "255.255.255.0",        "10.0.19045.3803",    "120.0.6099.130",    "17.10.34202.233",  "6.1.7601.24214",
      "1.1.1.1 8.8.8.8",      "192.168.1.1\xC2\xA0" "255.255.255.0",   "12345678",         "version 2.4",
  };
  for (const char* text : texts) {
    EXPECT_EQ(phone_numbers_in(text), std::vector<std::string>{}) << text;
  }
  // Both kinds in one text: only the phone number is taken.
  EXPECT_EQ(phone_numbers_in("Router 192.168.1.1, hotline +49 30 1234 5678"),
            std::vector<std::string>{"+49 30 1234 5678"});
  // A run that mixes an address with something else stays a phone number.
  EXPECT_EQ(phone_numbers_in("192.168.1.1 0612345678"), std::vector<std::string>{"192.168.1.1 0612345678"});
}

TEST(PhoneNumbers, AddressOrVersionShapes) {
  struct Case {
    const char* text;
    bool address_or_version;
  };
  const Case cases[] = {
      {"192.168.1.1", true},     {"256.12.34.56", false},     {"10.0.19045.3803", true}, {"555.123.4567", false},
      {"06.1234.5678", false},   {"01.23.45.67.89", false}, {"333.123.45.67", false}, {"0.5.12", true},
      {"192.168.1.1a", false},   {"1..2.3", false},
      // A group with a leading zero makes it a phone number, however address-like the rest is.
      {"044.123.45.67", false},  {"10.01.2.3", false},      {"1.0.0.1", true},         {"10.0.0.0", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_address_or_version(c.text), c.address_or_version) << c.text;
}

// A private text replaces the whole name, so "Support" and "Call" vanish with the number. The
// number ending in 45678 is longer than the one before it and is hidden as a number of its own.
TEST(Redaction, PhoneNumbersHideEveryNameThatRepeatsThem) {
  EXPECT_EQ(read(test_tree::window("").kids({
                text("Support +39 333 123 4567"),
                button("Call +39 333 123 4567"),
                button("Call +39 333 123 45678"),
            })),
            "window\ntext [account]\n[b1] button [account]\n[b2] button [account]\n");
  // Found in a value too.
  EXPECT_EQ(read(test_tree::window("").kids({list_box("Contact").value("333 123 4567"), text("Dial 333 123 4567")})),
            "window\n[x1] list box \"Contact\" = [account]\ntext [account]\n");
  // Only in a value: nothing else names the number.
  EXPECT_EQ(read(test_tree::window("").kids({list_box("Contact").value("+39 333 123 4567")})),
            "window\n[x1] list box \"Contact\" = [account]\n");
}

TEST(Redaction, RouterAddressesAndVersionsStayVisible) {
  EXPECT_EQ(read(test_tree::window("Router 192.168.1.1").kids({
                text("Gateway 192.168.1.1"),
                link("http://192.168.1.1/wifi"),
                text("Windows 10.0.19045.3803"),
                text("Date 12.03.2024"),
                text("Hotline 044.123.45.67"),
            })),
            "window \"Router 192.168.1.1\"\ntext \"Gateway 192.168.1.1\"\n[l1] link \"http://192.168.1.1/wifi\"\n"
            "text \"Windows 10.0.19045.3803\"\ntext \"Date 12.03.2024\"\ntext [account]\n");
}

TEST(Redaction, TextAfterAPersonalLabelIsPrivate) {
  const char* labels[] = {"User name", "Username:", "E-mail", "Phone number", "Nome utente", "Benutzername",
                          "Telefonnummer", "Имя пользователя", "Почта"};
  for (const char* label : labels) {
    // The label covers one text only, and that text is collected without its outer spaces: "
    // mrossi84 " gives "mrossi84", and "not this" is left alone.
    Pass pass = run_pass(test_tree::window("").kids({text(label), text("  mrossi84 "), text("not this")}));
    EXPECT_EQ(pass.private_names, std::vector<std::string>{"mrossi84"}) << label;
  }
  // A control in between ends the label; a heading label works too, and through groups.
  EXPECT_EQ(run_pass(test_tree::window("").kids({text("User name"), button("Edit"), text("mrossi84")})).private_names,
            std::vector<std::string>{});
  EXPECT_EQ(run_pass(test_tree::window("").kids({heading("Display name"), group("").kids({text("Maria R.")})}))
                .private_names,
            std::vector<std::string>{"Maria R."});
  // A group that has a name of its own does not end the label either, unlike the button above.
  EXPECT_EQ(run_pass(test_tree::window("").kids({text("Display name"), group("Box").kids({text("Maria R.")})}))
                .private_names,
            std::vector<std::string>{"Maria R."});

  EXPECT_EQ(read(test_tree::window("").kids({text("User name"), text("mrossi84"), link("Profile of mrossi84"),
                                             link("Profile of mrossi845")})),
            "window\ntext \"User name\"\ntext [account]\n[l1] link [account]\n[l2] link \"Profile of mrossi845\"\n");
}

// Names are compared without regard to case but as whole words: "rossi" hides "Rossi family" and
// leaves "Rossini's" readable. The email addresses are hidden although they are not among the
// names given.
TEST(Redaction, UserNamesAndEmailAddresses) {
  EXPECT_EQ(read(test_tree::window("").kids({
                                        text("Signed in as Maria Rossi"),
                                        link("Write to support@example.com"),
                                        button("maria.rossi+shop@mail.example.co.uk"),
                                        heading("Rossi family"),
                                        text("Rossini's operas"),
                                    }),
                 {"Maria Rossi", "rossi"}),
            "window\ntext [account]\n[l1] link [account]\n[b1] button [account]\nheading [account]\n"
            "text \"Rossini's operas\"\n");
}

TEST(Redaction, MessageAreasAndFeedsAreDropped) {
  const char* areas[] = {"Inbox", "Chat with Anna", "Comments", "Direct messages", "Messaggi", "Posta in arrivo",
                         "Nachrichten", "Unterhaltungen", "Сообщения", "Входящие"};
  for (const char* area : areas) {
    for (auto kind : {ElementKind::Group, ElementKind::Item, ElementKind::TextField, ElementKind::Window}) {
      Pass pass = run_pass(test_tree::window("").kids({E(kind, area).kids({text("secret")}), text("kept")}));
      // Stops the test on a wrong count, since the next line indexes the first child. One child
      // left means the area went together with the text inside it.
      ASSERT_EQ(pass.tree.children.size(), 1u) << area;
      EXPECT_EQ(pass.tree.children[0].name, "kept");
    }
  }
  // Buttons and texts are not message areas.
  EXPECT_EQ(run_pass(test_tree::window("").kids({button("Inbox"), text("Inbox")})).tree.children.size(), 2u);

  // The role words also count behind a prefix, as in AXArticle or applicationlog, but not with
  // letters after them: "articles" below is kept.
  const char* roles[] = {"feed", "article", "log", "comment", "marquee", "AXArticle", "applicationlog",
                         "AXApplicationFeed", "documentarticle"};
  for (const char* role : roles) {
    Pass pass = run_pass(test_tree::window("").kids({group("").role(role).kids({text("post")}), text("kept")}));
    ASSERT_EQ(pass.tree.children.size(), 1u) << role;
  }
  EXPECT_EQ(run_pass(test_tree::window("").kids({group("").role("articles")})).tree.children.size(), 1u);
  // Deeper areas go too.
  EXPECT_EQ(read(test_tree::window("").kids({group("Main").kids({group("Inbox").kids({text("hi")}), text("x")})})),
            "window\ngroup \"Main\":\n  text \"x\"\n");
}

// Text field values are hidden unless the field is a search field, while list box values are
// hidden only for card data, so Country shows Italy. The unnamed field gets no line and uses up no
// ref: Card number is t4. The three card texts in a row come out as a single [hidden] line, and a
// button keeps its card wording.
TEST(Redaction, FieldsAndCardData) {
  EXPECT_EQ(read(test_tree::window("").kids({
                field("Search").value("bluetooth"),
                field("Cerca").value("wifi"),
                field("Name").value("Maria"),
                field("").value("typed"),
                field("Card number").value("4111 1111 1111 1111"),
                list_box("Scadenza").value("04/27"),
                list_box("Country").value("Italy"),
                text("Security code"),
                text("Kartennummer"),
                text("Номер карты"),
                button("Card details"),
            })),
            "window\n[t1] text field \"Search\" = \"bluetooth\"\n[t2] text field \"Cerca\" = \"wifi\"\n"
            "[t3] text field \"Name\" = [hidden]\n[t4] text field \"Card number\" = [hidden]\n"
            "[x1] list box \"Scadenza\" = [hidden]\n[x2] list box \"Country\" = \"Italy\"\n"
            "text \"[hidden]\"\n[b1] button \"Card details\"\n");
}

TEST(Redaction, TheElementItselfIsNeverTouched) {
  // Name, role and value would each have an effect on a child: the first two would drop it, the
  // third would be collected as a phone number.
  Element window = test_tree::window("Inbox – Mail").role("feed").value("+39 333 123 4567");
  window.kind = ElementKind::Window;
  Pass pass = run_pass(window);
  EXPECT_EQ(pass.tree, window);
  EXPECT_EQ(pass.private_names, std::vector<std::string>{});
  // The same field as a child of a window has its value hidden; as the root it stays unmarked.
  Element field_root = field("Card number");
  EXPECT_FALSE(run_pass(field_root).tree.password);
}

}  // namespace
}  // namespace tinkerly::a11y
