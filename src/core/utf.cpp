/*
 * Checks, repairs and converts UTF-8 and UTF-16 text. ValidUtf8 and ScanText cut large input at
 * sequence boundaries, hand the pieces to RunParts and combine the answers; each piece goes
 * through the 16-byte vector check where the CPU has SSSE3 and through a plain check otherwise.
 * The converting functions instead walk one code point at a time with DecodeUtf8At and write with
 * AppendUtf8, putting U+FFFD where the input is malformed.
 */
#include "core/utf.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

#include "core/parallel.hpp"

namespace core {

// i must be inside s. Malformed input gives U+FFFD with len 1, while a real U+FFFD in the text has
// len 3, so a caller can tell them apart by len.
char32_t DecodeUtf8At(std::string_view s, size_t i, size_t& len) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  // Stays 1 on every failure path, so a caller steps over one bad byte and tries again at the
  // next.
  len = 1;
  if (c < 0x80) return c;
  size_t need;
  char32_t cp;
  char32_t min;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1, cp = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2, cp = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3, cp = c & 0x07, min = 0x10000;
  } else {
    return 0xFFFD;
  }
  for (size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return 0xFFFD;
    unsigned char d = byte(i + k);
    if ((d & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (d & 0x3F);
  }
  // min catches overlong forms: E0 80 80 decodes to 0, below the 0x800 that three bytes are meant
  // for.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  len = need + 1;
  return cp;
}

namespace {

// Length of the well-formed sequence of 2 to 4 bytes at p[0..left), or 0.
inline size_t sequenceLength(const unsigned char* p, size_t left) {
  unsigned char c = p[0];
  auto cont = [&](size_t k) { return (p[k] & 0xC0) == 0x80; };
  // The length test comes before cont, which reads p without a bound of its own.
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3 || !cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;   // overlong
    if (c == 0xED && p[1] >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && p[1] < 0x90) return 0;   // overlong
    if (c == 0xF4 && p[1] >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

bool validUtf8Scalar(const unsigned char* p, size_t n) {
  size_t i = 0;
  while (i < n) {
    // Runs of ASCII, the bulk of most text, are checked a word at a time.
    while (i + 8 <= n) {
      uint64_t w;
      // memcpy because p + i need not be aligned for a 64-bit read.
      std::memcpy(&w, p + i, 8);
      // A set top bit in any of the eight bytes means non-ASCII; the byte-wise code below then
      // finds where it is.
      if (w & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    size_t len = sequenceLength(p + i, n - i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

#if defined(__x86_64__)
// Validation 16 bytes at a time (the table method of Keiser and Lemire):
// three nibble lookups classify each byte together with the one before it,
// and the bytes two and three back tell where a continuation must follow.
// Large configuration files are mostly non-ASCII text in places, where the
// byte loop is slow.
namespace simd {

// One bit for each kind of bad byte pair. block looks up three nibbles and ANDs the results, so a
// bit survives only if all three tables agree on it.
constexpr char kTooShort = 1 << 0;   // lead byte not followed by a continuation
constexpr char kTooLong = 1 << 1;    // continuation after ASCII
constexpr char kOverlong3 = 1 << 2;  // E0 80..9F
constexpr char kTooLarge = 1 << 3;   // F4 90.. and above
constexpr char kSurrogate = 1 << 4;  // ED A0..BF
constexpr char kOverlong2 = 1 << 5;  // C0, C1
// Shares its bit with kOverlong4. Both need a second byte of 80..8F, and the low nibble of the
// lead separates them: 0 for the overlong F0, 5 and up for leads past F4.
constexpr char kTooLarge1000 = 1 << 6;
constexpr char kOverlong4 = 1 << 6;  // F0 80..8F
// Two continuations in a row, which is no error in itself; block compares it with where a third or
// fourth byte is due.
constexpr char kTwoConts = static_cast<char>(1 << 7);
// The bits that do not depend on the low nibble of the first byte, and so stand in every entry of
// byte1Low.
constexpr char kCarry = kTooShort | kTooLong | kTwoConts;

// Carried from block to block. A non-zero byte in error means the text is invalid, and it is never
// cleared.
struct State {
  __m128i prev;
  __m128i error;
  __m128i incomplete;  // non-zero where the last block ends inside a sequence
};

__attribute__((target("ssse3"))) void block(State& st, __m128i in) {
  // ASCII cannot continue a sequence, so whatever the last block left open becomes an error.
  if (_mm_movemask_epi8(in) == 0) {  // all ASCII
    st.error = _mm_or_si128(st.error, st.incomplete);
    st.incomplete = _mm_setzero_si128();
    st.prev = in;
    return;
  }
  // Indexed by the high nibble of the previous byte: 0..7 ASCII, 8..B continuation, C..F lead
  // bytes.
  const __m128i byte1High =
      _mm_setr_epi8(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoConts,
                    kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
                    kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);
  const char large = kCarry | kTooLarge | kTooLarge1000;
  const __m128i byte1Low = _mm_setr_epi8(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2,
                                         kCarry, kCarry, kCarry | kTooLarge, large, large, large, large,
                                         large, large, large, large, large | kSurrogate, large, large);
  const char cont8 = kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4;
  const char cont9 = kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge;
  const char contAB = kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge;
  // Indexed by the high nibble of the current byte. Only 8..B are continuations; anything else
  // after a lead byte is too short.
  const __m128i byte2High =
      _mm_setr_epi8(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                    cont8, cont9, contAB, contAB, kTooShort, kTooShort, kTooShort, kTooShort);
  // Highest values that leave nothing open at the end of a block: a lead byte of F0 or more may
  // not be third from last, E0 or more not second from last, C0 or more not last.
  const __m128i maxEnd =
      _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                    static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  // Each byte's predecessor; the first one comes from the end of the previous block.
  __m128i prev1 = _mm_alignr_epi8(in, st.prev, 15);
  // There is no shift for single bytes, so 16-bit lanes are shifted and the mask removes the bits
  // that came from the neighbouring byte.
  __m128i sc = _mm_and_si128(
      _mm_and_si128(_mm_shuffle_epi8(byte1High, _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble)),
                    _mm_shuffle_epi8(byte1Low, _mm_and_si128(prev1, nibble))),
      _mm_shuffle_epi8(byte2High, _mm_and_si128(_mm_srli_epi16(in, 4), nibble)));
  // Saturating subtraction of 0x60 leaves the top bit set only for bytes of E0 or more: E4 gives
  // 84, DF gives 7F. The next step does the same for F0 or more, three bytes back.
  __m128i third =
      _mm_subs_epu8(_mm_alignr_epi8(in, st.prev, 14), _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  __m128i fourth =
      _mm_subs_epu8(_mm_alignr_epi8(in, st.prev, 13), _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  __m128i must = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  // The top bit is both "must continue" and kTwoConts, so the XOR cancels when they agree. In E4
  // BD A0 both are 0x80 at A0. A missing continuation, a surplus one or any other error bit leaves
  // something behind.
  st.error = _mm_or_si128(st.error, _mm_xor_si128(must, sc));
  st.incomplete = _mm_subs_epu8(in, maxEnd);
  st.prev = in;
}

__attribute__((target("ssse3"))) bool valid(const unsigned char* p, size_t n) {
  State st{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
  size_t i = 0;
  for (; i + 16 <= n; i += 16) block(st, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
  if (i < n) {
    // Zero padding counts as ASCII, so a sequence cut off by the end of the text is reported as
    // too short.
    alignas(16) unsigned char tail[16] = {};
    std::memcpy(tail, p + i, n - i);
    block(st, _mm_load_si128(reinterpret_cast<const __m128i*>(tail)));
  }
  // When n is a multiple of 16 no later block follows to expose an open sequence, so incomplete is
  // added here.
  __m128i error = _mm_or_si128(st.error, st.incomplete);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) == 0xFFFF;
}

// valid, and whether a NUL byte or a carriage return is there, in the same
// pass.
__attribute__((target("ssse3"))) TextScan scan(const unsigned char* p, size_t n) {
  State st{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
  const __m128i zero = _mm_setzero_si128();
  const __m128i cr = _mm_set1_epi8('\r');
  __m128i nuls = zero;
  __m128i crs = zero;
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    nuls = _mm_or_si128(nuls, _mm_cmpeq_epi8(in, zero));
    crs = _mm_or_si128(crs, _mm_cmpeq_epi8(in, cr));
    block(st, in);
  }
  TextScan out;
  if (i < n) {
    alignas(16) unsigned char tail[16] = {};
    std::memcpy(tail, p + i, n - i);
    block(st, _mm_load_si128(reinterpret_cast<const __m128i*>(tail)));
    // Searches the real bytes and not tail, whose padding would pass for NULs.
    out.hasNul = std::memchr(p + i, 0, n - i) != nullptr;
    out.hasCR = std::memchr(p + i, '\r', n - i) != nullptr;
  }
  const __m128i error = _mm_or_si128(st.error, st.incomplete);
  out.valid = _mm_movemask_epi8(_mm_cmpeq_epi8(error, zero)) == 0xFFFF;
  out.hasNul = out.hasNul || _mm_movemask_epi8(nuls) != 0;
  out.hasCR = out.hasCR || _mm_movemask_epi8(crs) != 0;
  return out;
}

}  // namespace simd
#endif

TextScan scanOnePass(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
#if defined(__x86_64__)
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  // Shorter input would be nothing but a padded tail, so it takes the scalar path.
  if (ssse3 && s.size() >= 16) return simd::scan(p, s.size());
#endif
  TextScan out;
  out.valid = validUtf8Scalar(p, s.size());
  out.hasNul = s.find('\0') != std::string_view::npos;
  out.hasCR = s.find('\r') != std::string_view::npos;
  return out;
}

bool validOnePass(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
#if defined(__x86_64__)
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3 && s.size() >= 16) return simd::valid(p, s.size());
#endif
  return validUtf8Scalar(p, s.size());
}

bool isContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where ValidUtf8 cuts `s` into `parts`: 0, the inner cuts in order, each
// moved onto the next byte that is no continuation byte, and s.size().
std::vector<size_t> utf8Cuts(std::string_view s, size_t parts) {
  std::vector<size_t> cuts = {0};
  for (size_t i = 1; i < parts; ++i) {
    // The maximum keeps the cuts in order, since an earlier one may have moved past this bound.
    // The piece lengths are differences of neighbouring cuts and must not go below zero.
    size_t at = std::max(PartBounds(s.size(), parts, i).first, cuts.back());
    // A sequence has at most three continuation bytes; a fourth in a row
    // cannot be valid, and the cut then falls on it.
    for (int k = 0; k < 3 && at < s.size() && isContinuation(s[at]); ++k) ++at;
    cuts.push_back(at);
  }
  cuts.push_back(s.size());
  return cuts;
}

}  // namespace

bool ValidUtf8(std::string_view s) {
  const size_t parts = PartsFor(s.size());
  if (parts == 1) return validOnePass(s);
  // A text is valid exactly when the pieces between cuts before lead (or
  // ASCII) bytes are.
  const std::vector<size_t> cuts = utf8Cuts(s, parts);
  // char rather than bool, because vector<bool> packs neighbours into one word and parts running
  // at the same time could not write their results independently.
  std::vector<char> valid(parts, 0);
  RunParts(parts, [&](size_t i) { valid[i] = validOnePass(s.substr(cuts[i], cuts[i + 1] - cuts[i])); });
  return std::all_of(valid.begin(), valid.end(), [](char v) { return v != 0; });
}

TextScan ScanText(std::string_view s) {
  const size_t parts = PartsFor(s.size());
  if (parts == 1) return scanOnePass(s);
  const std::vector<size_t> cuts = utf8Cuts(s, parts);
  std::vector<TextScan> found(parts);
  RunParts(parts, [&](size_t i) { found[i] = scanOnePass(s.substr(cuts[i], cuts[i + 1] - cuts[i])); });
  // Combining works only if a default TextScan starts out valid with both flags off.
  TextScan out;
  for (const TextScan& f : found) {
    out.valid = out.valid && f.valid;
    out.hasNul = out.hasNul || f.hasNul;
    out.hasCR = out.hasCR || f.hasCR;
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values past U+10FFFF have no UTF-8 form, so the output stays well-formed for
  // any cp.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+4F60 splits into 4, 3D and 20 (hex) and becomes E4 BD A0.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

size_t AppendValidUtf8At(std::string& out, std::string_view s, size_t i) {
  size_t len;
  char32_t cp = DecodeUtf8At(s, i, len);
  // Only a length of 1 marks a failed decode; a genuine U+FFFD is copied like any other character.
  if (cp == 0xFFFD && len == 1) {
    AppendUtf8(out, 0xFFFD);
  } else {
    out.append(s.substr(i, len));
  }
  return len;
}

// Each malformed byte gets its own U+FFFD, so a lone FF grows from one byte to three and the
// reserved size is only a starting point.
std::string ToValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    i += AppendValidUtf8At(out, s, i);
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  // Enough for any input, as no sequence yields more UTF-16 units than it has bytes.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t len;
    char32_t cp = DecodeUtf8At(s, i, len);
    i += len;
    if (cp >= 0x10000) {
      // U+1F600 leaves F600, whose upper ten bits give D83D and lower ten DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size() * 3 / 2);
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // A high surrogate counts only with a low one right after it; the pair is joined and the extra
    // ++i skips its second half. A surrogate on its own becomes U+FFFD below.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace core
