/*
 * Computes SHA-256 over a list of byte pieces as if they were one string. The public functions all
 * end in digest, which owns the eight-word state, passes full blocks to compressBlocks and
 * finishes with the padding. compressBlocks chooses between compressShaNi and a loop over
 * compress; both take and leave the state in the same word order, so they are interchangeable
 * block by block. A flag from the public function decides whether the CPU instructions may be used
 * at all.
 */
#include "core/sha256.hpp"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace core {

namespace {

// One constant per round, in round order. compressShaNi reads them four at a time from kRound + 4
// * g, so the array must stay contiguous and in this order.
constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n has to lie in 1..31, since a shift by 32 is undefined; the callers pass constants from 2 to
// 25.
std::uint32_t rotr(std::uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

void compress(std::uint32_t state[8], const unsigned char block[64]) {
  std::uint32_t w[64];
  for (int i = 0; i < 16; ++i) {
    // Words are big-endian whatever the machine: bytes 61 62 63 80 become 0x61626380. The cast
    // comes before the shift so that a byte of 0x80 or more does not move into the sign bit of an
    // int.
    w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
           std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
  }
  // Stretches the 16 message words to 64. The sums here and in the rounds rely on unsigned
  // arithmetic wrapping modulo 2^32.
  for (int i = 16; i < 64; ++i) {
    std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The variables move down one place starting from h, so each is read before it is overwritten;
    // t1 and t2 were taken from the old values.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding the result to the old state, rather than replacing it, chains this block to the ones
  // before.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

// Whole blocks with the SHA extensions of x86-64 CPUs (most made since 2017
// have them), several times faster than the portable rounds: applying
// hashes every file it writes, a large state file included.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUELTO_SHA_NI 1
__attribute__((target("sha,sse4.1,ssse3"))) void compressShaNi(std::uint32_t state[8], const unsigned char* p,
                                                               size_t blocks) {
  // Reverses the bytes within each 32-bit lane, the vector form of the big-endian load in
  // compress.
  const __m128i mask = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  // The round instruction wants the state as ABEF and CDGH, not as the ABCD and EFGH halves in
  // memory, so it is repacked once before the loop and unpacked once after it.
  __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);  // CDAB
  __m128i state1 =
      _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);  // EFGH
  __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);                                           // ABEF
  state1 = _mm_blend_epi16(state1, tmp, 0xF0);                                                // CDGH
  for (; blocks > 0; --blocks, p += 64) {
    const __m128i abef = state0;
    const __m128i cdgh = state1;
    // A ring of the last 16 schedule words, four to a vector: m[g % 4] feeds the current rounds
    // and m[(g + 1) % 4] holds the oldest, which is replaced next.
    __m128i m[4];
    // Unrolled, the indices and conditions below are constants: a fifth
    // faster than the loop.
#pragma GCC unroll 16
    for (int g = 0; g < 16; ++g) {  // four rounds each
      if (g < 4) m[g] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * g)), mask);
      __m128i msg =
          _mm_add_epi32(m[g % 4], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound + 4 * g)));
      // Does two rounds with the low two words of msg. The result is the new ABEF while the old
      // ABEF serves as CDGH, so the two variables swap roles here and swap back in the second call
      // below.
      state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
      if (g >= 3 && g < 15) {
        // Finishes the words for the next group: the shifted pair supplies w[i - 7] and msg2 adds
        // the s1 terms. At g = 3 it takes words 9..12 to make words 16..19.
        __m128i next = _mm_add_epi32(m[(g + 1) % 4], _mm_alignr_epi8(m[g % 4], m[(g + 3) % 4], 4));
        m[(g + 1) % 4] = _mm_sha256msg2_epu32(next, m[g % 4]);
      }
      state0 = _mm_sha256rnds2_epu32(state0, state1, _mm_shuffle_epi32(msg, 0x0E));
      // Starts a later group with w[i - 16] + s0. It must follow the step above, which still reads
      // m[(g + 3) % 4] unchanged.
      if (g >= 1 && g < 13) m[(g + 3) % 4] = _mm_sha256msg1_epu32(m[(g + 3) % 4], m[g % 4]);
    }
    state0 = _mm_add_epi32(state0, abef);
    state1 = _mm_add_epi32(state1, cdgh);
  }
  tmp = _mm_shuffle_epi32(state0, 0x1B);        // FEBA
  state1 = _mm_shuffle_epi32(state1, 0xB1);     // DCHG
  state0 = _mm_blend_epi16(tmp, state1, 0xF0);  // DCBA
  state1 = _mm_alignr_epi8(state1, tmp, 8);     // ABEF
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), state0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), state1);
}

// All three features are required because compressShaNi is compiled for them. SHA is reported in
// leaf 7, the other two in leaf 1.
bool hasShaNi() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || (c & bit_SSE4_1) == 0 || (c & bit_SSSE3) == 0) return false;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_SHA) != 0;
}
#endif

// `blocks` whole blocks of 64 bytes from `p`, with the CPU's SHA extensions
// when `useCpu` and the CPU has them.
void compressBlocks(std::uint32_t state[8], const unsigned char* p, size_t blocks, bool useCpu) {
#if defined(QUELTO_SHA_NI)
  // Initialised on the first call, so the CPU is queried once.
  static const bool shaNi = hasShaNi();
  if (useCpu && shaNi) {
    compressShaNi(state, p, blocks);
    return;
  }
#else
  (void)useCpu;
#endif
  for (; blocks > 0; --blocks, p += 64) compress(state, p);
}

std::array<std::uint8_t, 32> digest(std::span<const std::string_view> pieces, bool useCpu) {
  std::uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  // Whole blocks straight from the pieces; a block that spans two pieces is
  // gathered in `tail` first.
  unsigned char tail[128] = {};
  // Bytes waiting in tail, below 64 whenever a new piece begins. Pieces of 10 and 60 bytes: the
  // second gives 54 to fill the block, and its last 6 are held.
  size_t held = 0;
  std::uint64_t total = 0;
  for (std::string_view piece : pieces) {
    total += piece.size();
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    size_t left = piece.size();
    if (held > 0) {
      const size_t take = std::min(left, 64 - held);
      std::memcpy(tail + held, p, take);
      held += take;
      p += take;
      left -= take;
      if (held < 64) continue;
      compressBlocks(state, tail, 1, useCpu);
      held = 0;
    }
    compressBlocks(state, p, left / 64, useCpu);
    p += left / 64 * 64;
    left %= 64;
    std::memcpy(tail, p, left);
    held = left;
  }

  // The tail, the 0x80 marker and the message length in bits, big-endian,
  // in one or two final blocks.
  std::memset(tail + held, 0, sizeof tail - held);
  tail[held] = 0x80;
  // The marker and the length take 9 bytes, so 55 held bytes just fill one block and 56 need a
  // second.
  const size_t tailSize = held < 56 ? 64 : 128;
  const std::uint64_t bits = total * 8;
  for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  compressBlocks(state, tail, tailSize / 64, useCpu);

  std::array<std::uint8_t, 32> out{};
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<std::uint8_t>(state[i] >> (24 - 8 * j));
  }
  return out;
}

}  // namespace

std::array<std::uint8_t, 32> Sha256(std::span<const std::string_view> pieces) {
  return digest(pieces, true);
}

std::array<std::uint8_t, 32> Sha256Portable(std::span<const std::string_view> pieces) {
  return digest(pieces, false);
}

// The span points at the parameter itself, which outlives the call.
std::array<std::uint8_t, 32> Sha256(std::string_view bytes) {
  return Sha256(std::span<const std::string_view>(&bytes, 1));
}

std::string Sha256Hex(std::span<const std::string_view> pieces) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(64);
  for (std::uint8_t b : Sha256(pieces)) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

std::string Sha256Hex(std::string_view bytes) {
  return Sha256Hex(std::span<const std::string_view>(&bytes, 1));
}

}  // namespace core
