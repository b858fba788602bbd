#pragma once
// Registrable domains by the public suffix list, so that a website's "own domain" is never a suffix under
// which anybody can register (co.uk, github.io).

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tinkerly::a11y {

inline constexpr std::string_view PUBLIC_SUFFIX_LIST_PATH = "/usr/share/publicsuffix/public_suffix_list.dat";

class PublicSuffixList {
 public:
  // Rules in the list's own format: one per line, "//" comments, "*." wildcards, "!" exceptions.
  static PublicSuffixList parse(std::string_view text);
  // The list of the system, read once and kept for the process; none when it cannot be read.
  static const PublicSuffixList* system();

  // The public suffix plus one more label ("example.co.uk" for "shop.example.co.uk"); none when the host is
  // itself a public suffix or has no label before one. `host` is lower case ASCII.
  std::optional<std::string> registrable_domain(std::string_view host) const;
  bool empty() const { return rules_.empty(); }

 private:
  std::unordered_set<std::string> rules_;
  std::unordered_set<std::string> wildcards_;   // "ck" for "*.ck"
  std::unordered_set<std::string> exceptions_;  // "www.ck" for "!www.ck"
};

}  // namespace tinkerly::a11y
