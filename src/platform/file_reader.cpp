/*
 * Compares or reads an open file through the caller's positional reader, split into byte ranges
 * that RunParts hands to a lambda. Each part has its own range and its own buffer or slot, so the
 * parts share only atomic flags for their outcome. The size given is what was true at opening, so
 * both functions end by reading past what they have, to notice growth.
 */
#include "platform/file_reader.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "core/parallel.hpp"
#include "platform/files.hpp"

namespace platform {

namespace {

// Whether the `n` bytes at `block` equal those of `pieces`, taken one after
// the other, from `offset` on.
bool piecesHoldAt(std::span<const std::string_view> pieces, std::size_t offset, const char* block,
                  std::size_t n) {
  // For pieces "a" and "bc" with offset 1 and n 2, "a" is skipped, offset becomes 0 and "bc" is
  // compared.
  for (std::string_view p : pieces) {
    if (n == 0) break;
    if (offset >= p.size()) {
      offset -= p.size();
      continue;
    }
    const std::size_t k = std::min(n, p.size() - offset);
    if (std::memcmp(block, p.data() + offset, k) != 0) return false;
    block += k;
    n -= k;
    offset = 0;
  }
  return n == 0;
}

}  // namespace

std::optional<bool> HoldsPieces(std::size_t size, std::span<const std::string_view> pieces,
                                const ReadAtFn& readAt) {
  std::size_t want = 0;
  for (std::string_view p : pieces) want += p.size();
  if (size != want) return false;
  const std::size_t parts = core::PartsFor(size);
  std::atomic<bool> differs{false}, failed{false};
  core::RunParts(parts, [&](std::size_t i) {
    auto [from, to] = core::PartBounds(size, parts, i, kCompareBlock);
    if (from == to) return;
    auto block = std::make_unique<char[]>(std::min(kCompareBlock, to - from));
    // Relaxed order is enough: here the flag only saves reads, and the answer is taken from it
    // after RunParts returns.
    for (std::size_t at = from; at < to && !differs.load(std::memory_order_relaxed);) {
      const std::size_t n = std::min(kCompareBlock, to - at);
      std::size_t got = 0;
      if (!readAt(block.get(), n, at, got)) {
        failed = true;
        return;
      }
      if (got != n || !piecesHoldAt(pieces, at, block.get(), n)) {
        differs = true;
        return;
      }
      at += n;
    }
  });
  // Checked before failed: one difference settles the answer, whatever the unread bytes hold.
  if (differs) return false;
  if (failed) return std::nullopt;
  // Nothing may follow; a failed read here counts as a difference.
  char extra;
  std::size_t got = 0;
  return readAt(&extra, 1, size, got) && got == 0;
}

WholeRead ReadWhole(std::size_t size, std::size_t maxBytes, const ReadAtFn& readAt, std::string& out) {
  std::atomic<bool> failed{false};
  // The lambda's return value becomes the length of out, so bytes that were never read are cut
  // off.
  out.resize_and_overwrite(size, [&](char* buf, std::size_t) {
    const std::size_t parts = core::PartsFor(size);
    std::vector<std::size_t> got(parts, 0);
    core::RunParts(parts, [&](std::size_t i) {
      auto [from, to] = core::PartBounds(size, parts, i, kCompareBlock);
      if (from < to && !readAt(buf + from, to - from, from, got[i])) failed = true;
    });
    if (failed) return std::size_t{0};
    for (std::size_t i = 0; i < parts; ++i) {
      // A part cut short is where the file ends now.
      auto [from, to] = core::PartBounds(size, parts, i, kCompareBlock);
      // If parts covered 0 to 4 and 4 to 8 of a file now 6 long, the second would get 2 and the
      // length would be 4 + 2 = 6.
      if (got[i] < to - from) return from + got[i];
    }
    return size;
  });
  if (failed) return WholeRead::Failed;
  char buf[65536];
  for (;;) {
    std::size_t n = 0;
    if (!readAt(buf, sizeof buf, out.size(), n)) return WholeRead::Failed;
    if (n == 0) return WholeRead::Done;
    // Tested before appending: with 3 bytes held, 9 more and a bound of 10, out stays at 3.
    if (out.size() + n > maxBytes) return WholeRead::TooLarge;
    out.append(buf, n);
  }
}

}  // namespace platform
