/*
 * Runs folding, whole-word search and app-name splitting over tables of inputs and expected
 * results. The splitting cases go through words_of, which folds the name first and then drains the
 * iterator, as real use requires.
 */
#include "a11y/rules/fold.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tinkerly::a11y {
namespace {

// Rows pin down what folding must leave alone as well as what it changes: full-width letters,
// ligatures and "ß" have to survive.
TEST(FoldText, Cases) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"Caf\u0065\u0301", "caf\u00e9"},              // NFD becomes NFC
      {"Blue\u200Btooth", "bluetooth"},              // zero-width space joins
      {"Blue\u00ADtooth", "bluetooth"},              // soft hyphen disappears
      {"Wi-Fi\u00A0\t  Settings", "wi-fi settings"},  // NBSP, tab, blanks
      {"  \u200B \u2060  ", ""},                     // only blanks and invisible characters
      {"\uFF21\uFF22", "\uFF41\uFF42"},              // full-width stays full-width
      {"\uFB01le", "\uFB01le"},                      // no compatibility mapping
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},  // final sigma
      {"STRASSE Stra\u00DFe", "strasse stra\u00dfe"},            // lower-casing, not case folding
      {"\u0130", "i\u0307"},                                     // full mapping, root locale
      {"\u041D\u0410\u0421\u0422\u0420\u041E\u0419\u041A\u0418", "\u043d\u0430\u0441\u0442\u0440\u043e\u0439\u043a\u0438"},
      {"a \u200B b", "a b"},
      {"bad\xFFtext", "bad\uFFFDtext"},
  };
  // Printing the input names the failing row, since all rows share this one check.
  for (const auto& c : cases) EXPECT_EQ(fold_text(c.in), c.out) << c.in;
}

TEST(ContainsWord, Cases) {
  struct Case {
    std::string_view text, word;
    bool found;
  };
  // The rejected rows put a letter or number directly beside the word. "é" before it is two bytes
  // long, so the check must decode backwards, and "²" counts as a number.
  const Case cases[] = {
      {"google chrome", "chrome", true},  {"chrome-beta", "chrome", true}, {"(chrome)", "chrome", true},
      {"chromebook", "chrome", false},    {"chrome2", "chrome", false},    {"chromebook chrome", "chrome", true},
      {"", "chrome", false},              {"chrome", "", false},           {"\u00e9chrome", "chrome", false},
      {"настройки звука", "звука", true}, {"звукаа", "звука", false},      {"x\u00b2chrome", "chrome", false},
  };
  for (const auto& c : cases) EXPECT_EQ(contains_word(c.text, c.word), c.found) << c.text << " / " << c.word;
}

std::vector<std::string> words_of(std::string_view name) {
  // The folded string needs a name of its own: AppNameWords keeps only a view, which would dangle
  // if built from the temporary.
  std::string folded = fold_text(name);
  AppNameWords it(folded);
  std::vector<std::string> out;
  while (auto w = it.next_app_name_word()) out.push_back(*w);
  EXPECT_EQ(it.next_app_name_word(), std::nullopt);  // stays exhausted
  return out;
}

TEST(AppNameWords, Cases) {
  using V = std::vector<std::string>;
  // "microsoft", "work" and "school" are filler words and "or" is under three characters, which
  // leaves "teams".
  EXPECT_EQ(words_of("Microsoft Teams (work or school)"), V{"teams"});
  EXPECT_EQ(words_of("Visual Studio Code"), (V{"visual", "studio", "code"}));
  // A name made up of filler words alone gives no words, so callers must cope with an empty
  // result.
  EXPECT_EQ(words_of("The App for Mac"), V{});
  EXPECT_EQ(words_of("Google Chrome Beta"), V{"chrome"});
  // The hyphen splits "7-zip" into "7", dropped as too short, and "zip".
  EXPECT_EQ(words_of("7-Zip File Manager"), (V{"zip", "file", "manager"}));
  EXPECT_EQ(words_of("Калькулятор"), V{"калькулятор"});
}

}  // namespace
}  // namespace tinkerly::a11y
