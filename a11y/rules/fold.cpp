/*
 * Turns UTF-8 names into one comparable form and finds whole words in them. Decoding goes through
 * next_code_point, which moves forward by at least one byte even on bad input, so the loops built
 * on it end. fold_text converts to UTF-16 for ICU, normalizes, cleans up blanks, lowers the case
 * and converts back. contains_word and AppNameWords compare bytes, so they need text that has
 * already been folded.
 */
#include "a11y/rules/fold.hpp"


#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <array>
#include <vector>

#include "platform/base/utf8.hpp"

namespace tinkerly::a11y {
namespace {

std::u16string to_utf16(std::string_view text) {
  std::u16string out;
  // One reservation is enough: UTF-16 never needs more units than UTF-8 needs bytes, since one to
  // three bytes give one unit and four give two.
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = next_code_point(text, pos);
    if (c > 0xFFFF) {
      out.push_back(static_cast<char16_t>(U16_LEAD(c)));
      out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

using platform::append_utf8;

// None of these characters has the White_Space property, so the blank test in fold_text would keep
// them.
bool is_invisible(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || c == 0x00AD || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF;
}

// Runs an ICU string transform that reports the length it needs, growing the buffer once if needed.
template <class F>
std::u16string icu_transform(const std::u16string& in, F f) {
  std::u16string out(in.size() + 16, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = f(in, out, status);
  // On overflow ICU reports the full length in n. The status has to be cleared before the second
  // call, because ICU functions return at once when handed a failure.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<std::size_t>(n), u'\0');
    status = U_ZERO_ERROR;
    n = f(in, out, status);
  }
  // A failed transform hands back its input, so folding goes on with that step left out.
  if (U_FAILURE(status)) return in;
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Compared for equality with a folded run, so entries must be lower case; words under three
// characters are dropped earlier and need no entry.
constexpr std::array<std::string_view, 18> filler_words = {
    "app",  "the",  "for",  "and",   "mac",   "pro",    "apps",   "beta",    "work",
    "free", "lite", "apple", "macos", "google", "school", "desktop", "windows", "microsoft",
};

}  // namespace

// Needs pos < s.size(), since the first byte is read without a check.
char32_t next_code_point(std::string_view s, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  // A stray continuation byte (0x80 to 0xBF) gets length 0 and, like a sequence cut off by the end
  // of the text, is refused before any further byte is read.
  int len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (len == 0 || b0 > 0xF4 || pos + static_cast<std::size_t>(len) > s.size()) {
    ++pos;
    return 0xFFFD;
  }
  // The mask keeps the payload bits of the lead byte. For C3 A9, len is 2 and the mask 0x1F, so c
  // starts as 3 and becomes 3 << 6 | 0x29 = 0xE9, "é".
  char32_t c = b0 & (0x7F >> len);
  for (int i = 1; i < len; ++i) {
    unsigned char b = byte(pos + static_cast<std::size_t>(i));
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // Indexed by len, this refuses overlong forms: C0 AF decodes to 0x2F, below the 0x80 that two
  // bytes must reach. Refusing surrogates keeps lone halves out of to_utf16.
  constexpr char32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < min_for_len[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += static_cast<std::size_t>(len);
  return c;
}

bool is_letter_or_digit(char32_t c) {
  if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
  auto type = u_charType(static_cast<UChar32>(c));
  // Digits such as "2" and "²" are not Alphabetic, so the category has to admit them.
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string fold_text(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  std::u16string u = to_utf16(text);
  // Without a normalizer the text stays as it is and the later steps still run.
  if (U_SUCCESS(status)) {
    u = icu_transform(u, [&](const std::u16string& in, std::u16string& out, UErrorCode& st) {
      return unorm2_normalize(nfc, in.data(), static_cast<int32_t>(in.size()), out.data(),
                              static_cast<int32_t>(out.size()), &st);
    });
  }
  // Drop the invisible characters, then collapse white space.
  std::u16string collapsed;
  collapsed.reserve(u.size());
  bool pending_space = false;
  for (std::size_t i = 0; i < u.size();) {
    UChar32 c;
    U16_NEXT(u.data(), i, u.size(), c);
    if (is_invisible(static_cast<char32_t>(c))) continue;
    if (u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) {
      // Stays false while nothing has been kept, which drops leading blanks.
      pending_space = !collapsed.empty();
      continue;
    }
    if (pending_space) {
      collapsed.push_back(u' ');
      pending_space = false;
    }
    char16_t buf[2];
    int32_t n = 0;
    U16_APPEND_UNSAFE(buf, n, c);
    collapsed.append(buf, static_cast<std::size_t>(n));
  }
  // The root locale, so that Turkish or Lithuanian defaults never change how "I" lowers.
  std::u16string lower = icu_transform(collapsed, [](const std::u16string& in, std::u16string& out, UErrorCode& st) {
    // Lowers the whole string at once because some mappings depend on neighbours: a capital sigma
    // becomes "ς" at the end of a word and "σ" elsewhere.
    return u_strToLower(out.data(), static_cast<int32_t>(out.size()), in.data(), static_cast<int32_t>(in.size()), "",
                        &st);
  });
  std::string out;
  out.reserve(lower.size());
  for (std::size_t i = 0; i < lower.size();) {
    UChar32 c;
    U16_NEXT(lower.data(), i, lower.size(), c);
    append_utf8(out, c < 0 ? 0xFFFD : static_cast<char32_t>(c));
  }
  return out;
}

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

// Returns a view into the caller's text, valid only as long as that text is.
std::string_view trim_white(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t pos = start;
    if (!is_white_space(next_code_point(text, pos))) break;
    start = pos;
  }
  std::size_t end = text.size();
  while (end > start) {
    std::size_t begin = end - 1;
    while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
    std::size_t pos = begin;
    char32_t c = next_code_point(text, pos);
    // The decoded character must end exactly at `end`; otherwise the tail is malformed and stays.
    // For "a" plus C2 A0, begin steps back from A0 to C2, U+00A0 ends at 3, and end becomes 1.
    if (pos != end || !is_white_space(c)) break;
    end = begin;
  }
  return text.substr(start, end - start);
}

// The result can differ in length from the input, so byte offsets don't carry over: "İ" takes two
// bytes, its lower-case form three.
std::string to_lower_full(std::string_view text) {
  std::u16string lower = icu_transform(to_utf16(text), [](const std::u16string& in, std::u16string& out, UErrorCode& st) {
    return u_strToLower(out.data(), static_cast<int32_t>(out.size()), in.data(), static_cast<int32_t>(in.size()), "",
                        &st);
  });
  std::string out;
  for (std::size_t i = 0; i < lower.size();) {
    UChar32 c;
    U16_NEXT(lower.data(), i, lower.size(), c);
    append_utf8(out, c < 0 ? 0xFFFD : static_cast<char32_t>(c));
  }
  return out;
}

namespace {

// The code point that ends just before byte `end` (a neighbour test only needs a best effort).
char32_t code_point_before(std::string_view s, std::size_t end) {
  std::size_t start = end;
  do {
    --start;
  } while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80);
  std::size_t pos = start;
  char32_t c = next_code_point(s, pos);
  return pos == end ? c : 0xFFFD;
}

}  // namespace

bool contains_word(std::string_view text, std::string_view word) {
  if (word.empty()) return false;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t at = text.find(word, from);
    if (at == std::string_view::npos) return false;
    std::size_t end = at + word.size();
    bool before = at > 0 && is_letter_or_digit(code_point_before(text, at));
    bool after = false;
    if (end < text.size()) {
      std::size_t pos = end;
      after = is_letter_or_digit(next_code_point(text, pos));
    }
    if (!before && !after) return true;
    // A hit inside a longer word doesn't end the search. In "chromebook chrome" the hit at 0 is
    // followed by "b", so the search resumes at 6 and finds the one at 11.
    from = end;
  }
  return false;
}

std::optional<std::string> AppNameWords::next_app_name_word() {
  while (pos_ < text_.size()) {
    // Skip separators.
    std::size_t run_start = pos_;
    std::size_t pos = pos_;
    char32_t c = next_code_point(text_, pos);
    if (!is_letter_or_digit(c)) {
      pos_ = pos;
      continue;
    }
    std::size_t count = 0;
    std::size_t run_end = pos_;
    while (run_end < text_.size()) {
      std::size_t p = run_end;
      if (!is_letter_or_digit(next_code_point(text_, p))) break;
      run_end = p;
      ++count;
    }
    // Moves past the run before the filters below, so a dropped word is not met again.
    pos_ = run_end;
    std::string_view run = text_.substr(run_start, run_end - run_start);
    // Counts code points, not bytes: two Cyrillic letters take four bytes and are still too short.
    if (count < 3) continue;
    bool filler = false;
    for (auto w : filler_words) filler = filler || w == run;
    if (filler) continue;
    return std::string(run);
  }
  return std::nullopt;
}

}  // namespace tinkerly::a11y
