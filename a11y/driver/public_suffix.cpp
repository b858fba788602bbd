/*
 * Sorts public suffix rules into three sets and uses them to find a host's registrable domain.
 * parse strips the "*." or "!" mark and lowers the rule, so look-ups compare plain suffixes with a
 * lower case host.
 */
#include "a11y/driver/public_suffix.hpp"

#include <fstream>
#include <sstream>
#include <vector>

namespace tinkerly::a11y {
namespace {

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Label start offsets of a host, left to right ("a.b.c" -> 0, 2, 4).
std::vector<std::size_t> label_starts(std::string_view host) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < host.size(); ++i) {
    if (host[i] == '.') starts.push_back(i + 1);
  }
  return starts;
}

}  // namespace

PublicSuffixList PublicSuffixList::parse(std::string_view text) {
  PublicSuffixList list;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim_ascii(text.substr(start, end - start));
    start = end + 1;
    // A rule ends at the first white space.
    if (auto space = line.find_first_of(" \t"); space != std::string_view::npos) line = line.substr(0, space);
    if (line.empty() || line.starts_with("//")) continue;
    if (line.starts_with('!')) {
      list.exceptions_.insert(ascii_lower(line.substr(1)));
    } else if (line.starts_with("*.")) {
      list.wildcards_.insert(ascii_lower(line.substr(2)));
    } else {
      list.rules_.insert(ascii_lower(line));
    }
  }
  return list;
}

// The static is initialised once, even with several threads, and the pointer stays valid for
// callers that keep it during the run. A failed read is remembered too and not tried again.
const PublicSuffixList* PublicSuffixList::system() {
  static const std::optional<PublicSuffixList> list = []() -> std::optional<PublicSuffixList> {
    std::ifstream in{std::string(PUBLIC_SUFFIX_LIST_PATH)};
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = parse(text.str());
    if (parsed.empty()) return std::nullopt;
    return parsed;
  }();
  return list ? &*list : nullptr;
}

std::optional<std::string> PublicSuffixList::registrable_domain(std::string_view host) const {
  if (host.empty() || host.front() == '.' || host.back() == '.') return std::nullopt;
  auto starts = label_starts(host);
  // The public suffix is the longest matching rule; an exception rule wins and drops its leftmost label;
  // with no rule at all the last label is the suffix.
  std::size_t suffix_label = starts.size() - 1;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    std::string candidate(host.substr(starts[i]));
    if (exceptions_.contains(candidate)) {
      suffix_label = i + 1;
      break;
    }
    if (rules_.contains(candidate)) {
      suffix_label = i;
      break;
    }
    if (i + 1 < starts.size() && wildcards_.contains(std::string(host.substr(starts[i + 1])))) {
      suffix_label = i;
      break;
    }
  }
  // Reached when an exception names the host's last label, which puts the index one past the end.
  if (suffix_label >= starts.size()) return std::nullopt;
  if (suffix_label == 0) return std::nullopt;  // the host is a public suffix itself
  // Adds the label before the suffix: with suffix_label 2 and starts 0, 5, 13, 16 the cut is at 5,
  // giving example.co.uk.
  return std::string(host.substr(starts[suffix_label - 1]));
}

}  // namespace tinkerly::a11y
