#pragma once
// A compiled regular expression over UTF-8 text (PCRE2): Unicode classes and word boundaries, "$" only at the
// very end, LF as the only line break. Compiled once; matching is thread-safe and never fails on invalid UTF-8:
// such bytes simply cannot be part of a match.

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

struct pcre2_real_code_8;

namespace tinkerly::a11y {

class Pattern {
 public:
  // Aborts the process with "valid: <engine error>" when the text does not compile.
  explicit Pattern(std::string_view text);
  Pattern(Pattern&&) noexcept = default;
  Pattern& operator=(Pattern&&) noexcept = default;

  // True when the pattern matches somewhere in `subject`.
  bool matches(std::string_view subject) const;
  // For rules that refuse: like `matches`, but a search the engine could not finish (a resource limit) counts
  // as a match, so a refusal never turns into a pass.
  bool deny_matches(std::string_view subject) const;
  // The groups of the first match (group 0 is the whole match); none for a group that did not take part.
  std::optional<std::vector<std::optional<std::string_view>>> captures(std::string_view subject) const;
  // Every non-overlapping match from the start, as (offset, length).
  std::vector<std::pair<std::size_t, std::size_t>> find_all(std::string_view subject) const;

 private:
  friend class ScopedMatchLimitHit;
  struct Free {
    void operator()(pcre2_real_code_8* code) const;
  };
  std::unique_ptr<pcre2_real_code_8, Free> code_;
};

// For tests of the refusing rules: while one lives, searches of `pattern` on this thread run with a match
// limit of zero, so each one that gets past the engine's quick start checks fails as a runaway search would.
// Other patterns and other threads are not affected.
class ScopedMatchLimitHit {
 public:
  explicit ScopedMatchLimitHit(const Pattern& pattern);
  ~ScopedMatchLimitHit();
  ScopedMatchLimitHit(const ScopedMatchLimitHit&) = delete;
  ScopedMatchLimitHit& operator=(const ScopedMatchLimitHit&) = delete;

 private:
  const pcre2_real_code_8* previous_;
};

}  // namespace tinkerly::a11y
