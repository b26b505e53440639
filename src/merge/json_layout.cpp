#include "merge/json_layout.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "core/json_string.hpp"
#include "core/parallel.hpp"
#include "core/utf.hpp"
#include "merge/json_render.hpp"
#include "merge/json_tree.hpp"

namespace merge {

namespace {

// Below this many members a repeated name is looked for by a linear scan.
constexpr size_t kIndexFrom = 32;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The first byte at or after `pos` where a plain stretch of a string ends:
// `"`, `\`, a control below 0x20, or the start of U+2028 or U+2029 (E2 80
// A8 / A9), which the writer escapes. `n` when there is none. Chosen once
// for the CPU: SSE2 is there on every x86-64, AVX2 on most.
bool lineSeparatorAt(const char* p, size_t pos, size_t n) {
  return pos + 2 < n && p[pos] == '\xE2' && p[pos + 1] == '\x80' &&
         (p[pos + 2] == '\xA8' || p[pos + 2] == '\xA9');
}

size_t nextSpecialBytewise(const char* p, size_t pos, size_t n) {
  for (; pos < n; ++pos) {
    unsigned char c = static_cast<unsigned char>(p[pos]);
    if (c == '"' || c == '\\' || c < 0x20 || lineSeparatorAt(p, pos, n)) return pos;
  }
  return n;
}

#if defined(__SSE2__)
size_t nextSpecialSse2(const char* p, size_t pos, size_t n) {
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i control = _mm_set1_epi8(0x1F);
  const __m128i e2 = _mm_set1_epi8(static_cast<char>(0xE2));
  const __m128i x80 = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i a8 = _mm_set1_epi8(static_cast<char>(0xA8));
  while (pos + 18 <= n) {
    const char* at = p + pos;
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
    // A8 and A9 differ in the lowest bit only.
    __m128i separator = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(v, e2), _mm_cmpeq_epi8(v1, x80)),
                                      _mm_cmpeq_epi8(_mm_andnot_si128(_mm_set1_epi8(1), v2), a8));
    __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                   _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, control), v), separator));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    if (mask != 0) return pos + static_cast<size_t>(std::countr_zero(mask));
    pos += 16;
  }
  return nextSpecialBytewise(p, pos, n);
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUELTO_LAYOUT_AVX2 1
__attribute__((target("avx2"))) size_t nextSpecialAvx2(const char* p, size_t pos, size_t n) {
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i backslash = _mm256_set1_epi8('\\');
  const __m256i control = _mm256_set1_epi8(0x1F);
  const __m256i e2 = _mm256_set1_epi8(static_cast<char>(0xE2));
  const __m256i x80 = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i a8 = _mm256_set1_epi8(static_cast<char>(0xA8));
  while (pos + 34 <= n) {
    const char* at = p + pos;
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2));
    __m256i separator =
        _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(v, e2), _mm256_cmpeq_epi8(v1, x80)),
                         _mm256_cmpeq_epi8(_mm256_andnot_si256(_mm256_set1_epi8(1), v2), a8));
    __m256i special =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, quote), _mm256_cmpeq_epi8(v, backslash)),
                        _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(v, control), v), separator));
    unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(special));
    if (mask != 0) return pos + static_cast<size_t>(std::countr_zero(mask));
    pos += 32;
  }
  return nextSpecialSse2(p, pos, n);
}
#endif

using NextSpecialFn = size_t (*)(const char*, size_t, size_t);

NextSpecialFn pickNextSpecial() {
#if defined(QUELTO_LAYOUT_AVX2)
  if (__builtin_cpu_supports("avx2")) return nextSpecialAvx2;
#endif
#if defined(__SSE2__)
  return nextSpecialSse2;
#else
  return nextSpecialBytewise;
#endif
}

// Whether the `n` bytes at `a` and `b` are the same; inline, as most
// indentation runs are a few bytes long.
bool sameBytes(const char* a, const char* b, size_t n) {
  for (; n >= 8; n -= 8, a += 8, b += 8) {
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return false;
  }
  for (; n > 0; --n) {
    if (*a++ != *b++) return false;
  }
  return true;
}

// Whether the four hex digits of a \u escape are one the writer produces
// itself: \u00xx in lower case for a control without a short escape, or
// \u2028 / \u2029.
bool writerUnicodeEscape(const char* h) {
  if (std::memcmp(h, "2028", 4) == 0 || std::memcmp(h, "2029", 4) == 0) return true;
  if (h[0] != '0' || h[1] != '0' || (h[2] != '0' && h[2] != '1')) return false;
  int low;
  if (isDigit(h[3])) {
    low = h[3] - '0';
  } else if (h[3] >= 'a' && h[3] <= 'f') {
    low = h[3] - 'a' + 10;
  } else {
    return false;
  }
  int v = (h[2] - '0') * 16 + low;
  return v != '\b' && v != '\f' && v != '\n' && v != '\r' && v != '\t';
}

// The members of one stretch of a large object, scanned on a thread of
// their own: members in the writer's layout from a line start up to the
// next stretch (just after a comma), or up to the object's end.
struct MemberRun {
  bool ok = false;
  /// The object ended in this stretch.
  bool closed = false;
  /// Just after the comma before the next stretch, or after the object's
  /// closing brace.
  size_t end = 0;
  std::vector<std::string_view> keys;
};

// Stretches of members scanned ahead: a large file is mostly one object one
// level below the root ("projects" in a Claude Code state file), each of
// its members on a line that starts with two units and a quote. The text is
// cut at such lines; each stretch after the first is scanned on its own
// thread as members of an object at depth 1. The pass takes the stretches
// when it reaches the first cut inside such an object, and goes on alone
// when it never does or a stretch does not hold.
struct ScanAhead {
  size_t firstCut = std::string_view::npos;
  std::vector<std::future<MemberRun>> runs;
  std::atomic<bool> stop{false};

  ScanAhead() = default;
  ScanAhead(const ScanAhead&) = delete;
  ScanAhead& operator=(const ScanAhead&) = delete;
  ~ScanAhead() {
    stop = true;
    for (auto& r : runs) {
      if (r.valid()) r.wait();
    }
  }
};

// One pass over a text that must be in the writer's layout with `unit`.
// Every check mirrors what reading and rendering would do; anything else
// stops the pass.
class LayoutScan {
 public:
  LayoutScan(std::string_view text, std::string_view unit, ScanAhead* ahead = nullptr)
      : s_(text), n_(text.size()), unit_(unit), nextSpecial_(pickNextSpecial()), ahead_(ahead) {}

  bool root(JsonLayout& out) {
    if (n_ == 0 || s_[0] != '{') return false;
    if (!object(0, &out.members)) return false;
    if (pos_ == n_) return true;
    out.finalNewline = true;
    return pos_ + 1 == n_ && s_[pos_] == '\n';
  }

  // The members of an object at depth 1 from the line start at `from` on,
  // up to `stop` or the object's end; names are collected, not compared.
  MemberRun members(size_t from, size_t stop, const std::atomic<bool>& cancel) {
    MemberRun out;
    pos_ = from;
    while (!cancel.load(std::memory_order_relaxed)) {
      if (!lineStart(2) || at(pos_) != '"') return out;
      const size_t keyFrom = pos_;
      if (!string(true) || !word(": ")) return out;
      out.keys.push_back(s_.substr(keyFrom, pos_ - 2 - keyFrom));
      if (!value(2)) return out;
      if (at(pos_) == ',') {
        ++pos_;
        if (pos_ < stop) continue;
        out.ok = pos_ == stop;
        out.end = pos_;
        return out;
      }
      if (!lineStart(1) || at(pos_) != '}') return out;
      out.ok = out.closed = true;
      out.end = ++pos_;
      return out;
    }
    return out;
  }

 private:
  char at(size_t i) const { return i < n_ ? s_[i] : '\0'; }

  // A line feed and `depth` units.
  bool lineStart(size_t depth) {
    const size_t want = 1 + depth * unit_.size();
    while (lines_.size() < want) {
      if (lines_.empty()) lines_ = "\n";
      lines_ += unit_;
    }
    if (n_ - pos_ < want || !sameBytes(s_.data() + pos_, lines_.data(), want)) return false;
    pos_ += want;
    return true;
  }

  bool value(size_t depth) {
    switch (at(pos_)) {
      case '{':
        return object(depth, nullptr);
      case '[':
        return array(depth);
      case '"':
        return string(false);
      case 't':
        return word("true");
      case 'f':
        return word("false");
      case 'n':
        return word("null");
      default:
        return number();
    }
  }

  bool word(std::string_view w) {
    if (s_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

  // The number grammar of the tokenizer; the literal is kept as written.
  bool number() {
    auto digits = [&] {
      size_t from = pos_;
      while (pos_ < n_ && isDigit(s_[pos_])) ++pos_;
      return pos_ > from;
    };
    if (at(pos_) == '-') ++pos_;
    if (at(pos_) == '0') {
      ++pos_;
    } else if (!digits()) {
      return false;
    }
    if (at(pos_) == '.') {
      ++pos_;
      if (!digits()) return false;
    }
    if (at(pos_) == 'e' || at(pos_) == 'E') {
      ++pos_;
      if (at(pos_) == '+' || at(pos_) == '-') ++pos_;
      if (!digits()) return false;
    }
    return true;
  }

  // A string literal that the tree keeps as it stands (the text as a whole
  // was checked for valid UTF-8 first): a value always, a name only in the
  // writer's form or when it holds a lone surrogate half.
  bool string(bool name) {
    const size_t from = pos_;
    size_t p = pos_ + 1;
    bool writerForm = true;
    while (true) {
      p = nextSpecial_(s_.data(), p, n_);
      if (p >= n_) return false;
      char c = s_[p];
      if (c == '"') break;
      if (static_cast<unsigned char>(c) < 0x20 || p + 1 >= n_) return false;
      if (c != '\\') {  // a line separator, which the writer escapes
        writerForm = false;
        p += 3;
        continue;
      }
      char e = s_[p + 1];
      if (e == '"' || e == '\\' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') {
        p += 2;
      } else if (e == '/') {
        writerForm = false;
        p += 2;
      } else if (e == 'u' && p + 6 <= n_ &&
                 std::all_of(s_.data() + p + 2, s_.data() + p + 6, core::IsHexDigit)) {
        writerForm = writerForm && writerUnicodeEscape(s_.data() + p + 2);
        p += 6;
      } else {
        return false;
      }
    }
    pos_ = p + 1;
    return writerForm || !name || core::HasLoneSurrogateEscape(s_.substr(from, pos_ - from));
  }

  bool array(size_t depth) {
    if (depth + 1 > kMaxJSONDepth) return false;
    if (at(pos_ + 1) == ']') {
      pos_ += 2;
      return true;
    }
    ++pos_;
    while (true) {
      if (!lineStart(depth + 1) || !value(depth + 1)) return false;
      if (at(pos_) == ',') {
        ++pos_;
        continue;
      }
      return lineStart(depth) && at(pos_) == ']' && (++pos_, true);
    }
  }

  // A name seen before in the same object: the tree would keep one member.
  bool repeated(size_t base, std::unique_ptr<std::unordered_set<std::string_view>>& index,
                std::string_view key) {
    if (index) return !index->insert(key).second;
    for (size_t i = base; i < keys_.size(); ++i) {
      if (keys_[i] == key) return true;
    }
    keys_.push_back(key);
    if (keys_.size() - base >= kIndexFrom) {
      index = std::make_unique<std::unordered_set<std::string_view>>(keys_.begin() + static_cast<long>(base),
                                                                     keys_.end());
      keys_.resize(base);
    }
    return false;
  }

  bool object(size_t depth, std::vector<LayoutMember>* members) {
    if (depth + 1 > kMaxJSONDepth) return false;
    if (at(pos_ + 1) == '}') {
      pos_ += 2;
      return true;
    }
    ++pos_;
    const size_t base = keys_.size();
    std::unique_ptr<std::unordered_set<std::string_view>> index;
    bool ok = true;
    while (ok) {
      if (depth == 1 && ahead_ != nullptr && pos_ == ahead_->firstCut) {
        if (auto taken = takeAhead(base, index)) {
          ok = *taken;
          break;
        }
      }
      if (!lineStart(depth + 1) || at(pos_) != '"') {
        ok = false;
        break;
      }
      const size_t keyFrom = pos_;
      if (!string(true) || repeated(base, index, s_.substr(keyFrom, pos_ - keyFrom)) || !word(": ")) {
        ok = false;
        break;
      }
      const size_t valueFrom = pos_;
      if (!value(depth + 1)) {
        ok = false;
        break;
      }
      if (members) members->push_back({s_.substr(keyFrom, valueFrom - 2 - keyFrom), valueFrom, pos_});
      if (at(pos_) == ',') {
        ++pos_;
        continue;
      }
      ok = lineStart(depth) && at(pos_) == '}';
      ++pos_;
      break;
    }
    keys_.resize(base);
    return ok;
  }

  // At the first cut, inside an object at depth 1: the stretches up to the
  // one where the object ends, when all of them hold. Gives whether the
  // object is in the layout then (its names all different) and leaves the
  // pass after it; nothing when the pass must go on alone.
  std::optional<bool> takeAhead(size_t base, std::unique_ptr<std::unordered_set<std::string_view>>& index) {
    ScanAhead* ahead = std::exchange(ahead_, nullptr);
    std::vector<MemberRun> taken;
    for (auto& r : ahead->runs) {
      taken.push_back(r.get());
      if (!taken.back().ok) return std::nullopt;
      if (taken.back().closed) break;
    }
    if (taken.empty() || !taken.back().closed) return std::nullopt;
    for (const MemberRun& run : taken) {
      for (std::string_view key : run.keys) {
        if (repeated(base, index, key)) return false;
      }
    }
    pos_ = taken.back().end;
    return true;
  }

  std::string_view s_;
  size_t n_;
  size_t pos_ = 0;
  std::string_view unit_;
  std::string lines_;
  std::vector<std::string_view> keys_;
  NextSpecialFn nextSpecial_;
  ScanAhead* ahead_;
};

// Cuts a large text at member lines two units deep and starts scanning the
// stretches after the first.
void startAhead(std::string_view text, std::string_view unit, ScanAhead& ahead) {
  const size_t parts = core::PartsFor(text.size());
  if (parts < 2) return;
  const std::string mark = "\n" + std::string(unit) + std::string(unit) + "\"";
  std::vector<size_t> cuts;
  for (size_t i = 1; i < parts; ++i) {
    const size_t from =
        std::max(core::PartBounds(text.size(), parts, i).first, cuts.empty() ? 1 : cuts.back() + 1);
    const size_t at = text.find(mark, from);
    if (at == std::string_view::npos) break;
    cuts.push_back(at);
  }
  if (cuts.empty()) return;
  ahead.firstCut = cuts.front();
  for (size_t i = 0; i < cuts.size(); ++i) {
    const size_t stop = i + 1 < cuts.size() ? cuts[i + 1] : std::string_view::npos;
    // The unit is copied: the caller's may move away before `ahead` ends.
    auto run = [text, unit = std::string(unit), from = cuts[i], stop, &ahead] {
      return LayoutScan(text, unit).members(from, stop, ahead.stop);
    };
    try {
      ahead.runs.push_back(std::async(std::launch::async, run));
    } catch (const std::system_error&) {
      ahead.runs.push_back(std::async(std::launch::deferred, run));
    }
  }
}

}  // namespace

std::optional<JsonLayout> writerLayout(std::string_view text, bool validUtf8) {
  // Lengths in the tree are 32-bit; reading refuses anything larger.
  if (text.size() >= UINT32_MAX || text.empty() || text[0] != '{') return std::nullopt;
  // Valid UTF-8 as a whole means valid UTF-8 in every string, each being
  // bounded by ASCII quotes.
  if (!validUtf8 && !core::ValidUtf8(text)) return std::nullopt;
  JsonLayout out;
  out.unit = detectIndent(text);
  ScanAhead ahead;
  startAhead(text, out.unit, ahead);
  LayoutScan scan(text, out.unit, &ahead);
  if (!scan.root(out)) return std::nullopt;
  return out;
}

}  // namespace merge
