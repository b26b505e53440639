/*
 * Tells whether an open file holds the given pieces end to end, comparing block by block and
 * stopping at the first difference.
 */
#include "platform/pieces_compare.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/files.hpp"

namespace platform {

std::optional<bool> HoldsPieces(std::size_t size, std::span<const std::string_view> pieces,
                                const ReadFullFn& readFull) {
  std::size_t want = 0;
  for (std::string_view p : pieces) want += p.size();
  bool same = size == want;
  auto block = std::make_unique<char[]>(kCompareBlock);
  for (std::size_t i = 0; same && i < pieces.size(); ++i) {
    std::string_view rest = pieces[i];
    while (same && !rest.empty()) {
      // A piece of one block and five bytes takes two reads, then the end check takes a third.
      const std::size_t n = std::min(rest.size(), kCompareBlock);
      std::size_t got = 0;
      if (!readFull(block.get(), n, got)) return std::nullopt;
      // A short read counts as a difference; testing it first keeps memcmp off bytes never filled.
      same = got == n && std::memcmp(block.get(), rest.data(), n) == 0;
      rest.remove_prefix(n);
    }
  }
  // Nothing may follow; a failed read here counts as a difference.
  if (same) {
    char extra;
    std::size_t got = 0;
    same = readFull(&extra, 1, got) && got == 0;
  }
  return same;
}

}  // namespace platform
