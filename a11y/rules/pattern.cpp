#define PCRE2_CODE_UNIT_WIDTH 8
#include "a11y/rules/pattern.hpp"

#include <pcre2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace tinkerly::a11y {
namespace {

struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct CompileContextFree {
  void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

// The pattern whose searches on this thread hit the match limit (ScopedMatchLimitHit); usually none.
thread_local const pcre2_code* limit_hit_code = nullptr;

// A match limit of zero. The JIT does not count steps the way the interpreter does, so such searches run
// interpreted. A match context is only read by a search, so one serves every thread.
pcre2_match_context* zero_limit_context() {
  static const std::unique_ptr<pcre2_match_context, MatchContextFree> context([] {
    pcre2_match_context* c = pcre2_match_context_create(nullptr);
    if (c) pcre2_set_match_limit(c, 0);
    return c;
  }());
  return context.get();
}

using MatchDataPtr = std::unique_ptr<pcre2_match_data, MatchDataFree>;

// Scratch space for searches, lent out one block per search so built patterns are shared read-only. A pool
// rather than one block per thread: a thread_local with a destructor crashes at thread exit under the
// Windows threads of our tool chain. Never destroyed, as detached workers may search until the process ends.
class MatchDataPool {
 public:
  MatchDataPtr take() {
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        MatchDataPtr data = std::move(free_.back());
        free_.pop_back();
        return data;
      }
    }
    MatchDataPtr data(pcre2_match_data_create(32, nullptr));
    if (data == nullptr) std::abort();
    return data;
  }
  void give(MatchDataPtr data) {
    std::lock_guard lock(mutex_);
    if (free_.size() < kKept) free_.push_back(std::move(data));
  }

 private:
  static constexpr std::size_t kKept = 64;
  std::mutex mutex_;
  std::vector<MatchDataPtr> free_;
};

MatchDataPool& match_data_pool() {
  static auto* pool = new MatchDataPool;
  return *pool;
}

// One block of the pool for the length of a search and the reading of its results.
class MatchData {
 public:
  MatchData() : data_(match_data_pool().take()) {}
  ~MatchData() { match_data_pool().give(std::move(data_)); }
  MatchData(const MatchData&) = delete;
  MatchData& operator=(const MatchData&) = delete;
  pcre2_match_data* get() const { return data_.get(); }

 private:
  MatchDataPtr data_;
};

// Runs one search from `offset`; answers the PCRE2 result code (< 0: no match).
int search(const pcre2_code* code, std::string_view subject, std::size_t offset, pcre2_match_data* data) {
  if (code == limit_hit_code) {
    auto* context = zero_limit_context();
    if (context == nullptr) std::abort();
    return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), offset, PCRE2_NO_JIT,
                       data, context);
  }
  return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), offset, 0, data, nullptr);
}

}  // namespace

ScopedMatchLimitHit::ScopedMatchLimitHit(const Pattern& pattern) : previous_(limit_hit_code) {
  limit_hit_code = pattern.code_.get();
}

ScopedMatchLimitHit::~ScopedMatchLimitHit() { limit_hit_code = previous_; }

// Defined here because the header only declares the PCRE2 type and never includes pcre2.h.
void Pattern::Free::operator()(pcre2_real_code_8* code) const { pcre2_code_free(code); }

Pattern::Pattern(std::string_view text) {
  std::unique_ptr<pcre2_compile_context, CompileContextFree> context(pcre2_compile_context_create(nullptr));
  if (context) pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  int error = 0;
  PCRE2_SIZE offset = 0;
  // UCP makes \w, \b and \s follow Unicode, which the Cyrillic word lists depend on.
  // DOLLAR_ENDONLY keeps "^ok$" from accepting "ok" followed by a line feed.
  code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                            PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_INVALID_UTF, &error, &offset,
                            context.get()));
  if (!code_) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    std::fprintf(stderr, "valid: %s at offset %zu in %.*s\n", reinterpret_cast<const char*>(message),
                 static_cast<std::size_t>(offset), static_cast<int>(text.size()), text.data());
    std::abort();
  }
  // JIT only speeds matching up; without it the interpreter gives the same answers.
  pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE);
}

bool Pattern::matches(std::string_view subject) const {
  MatchData data;
  return search(code_.get(), subject, 0, data.get()) >= 0;
}

bool Pattern::deny_matches(std::string_view subject) const {
  MatchData data;
  int rc = search(code_.get(), subject, 0, data.get());
  return rc >= 0 || (rc != PCRE2_ERROR_NOMATCH && rc != PCRE2_ERROR_PARTIAL);
}

std::optional<std::vector<std::optional<std::string_view>>> Pattern::captures(std::string_view subject) const {
  MatchData data;
  int rc = search(code_.get(), subject, 0, data.get());
  if (rc < 0) return std::nullopt;
  std::uint32_t groups = 0;
  pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
  std::uint32_t available = pcre2_get_ovector_count(data.get());
  std::vector<std::optional<std::string_view>> out(groups + 1);
  for (std::uint32_t i = 0; i <= groups && i < available && static_cast<int>(i) < rc; ++i) {
    if (ov[2 * i] == PCRE2_UNSET) continue;
    out[i] = subject.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]);
  }
  return out;
}

std::vector<std::pair<std::size_t, std::size_t>> Pattern::find_all(std::string_view subject) const {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t offset = 0;
  MatchData data;
  while (offset <= subject.size()) {
    if (search(code_.get(), subject, offset, data.get()) < 0) break;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
    std::size_t start = ov[0];
    std::size_t end = ov[1];
    out.emplace_back(start, end - start);
    if (end == start) {
      // An empty match: step over one whole character so the next search starts on a boundary.
      ++end;
      while (end < subject.size() && (static_cast<unsigned char>(subject[end]) & 0xC0) == 0x80) ++end;
    }
    offset = end;
  }
  return out;
}

}  // namespace tinkerly::a11y
