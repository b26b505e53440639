// The comparison behind FileHolds, apart from the system's read calls: an
// open file against pieces of text, block by block, so that a large file is
// never held in memory and the first difference ends the reading. A large
// file is compared in parts at the same time (core/parallel.hpp). Both
// systems' FileHolds run it over their own reader.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

/// Reads up to `n` bytes at `offset` into `buf`, fewer only at the end of
/// the file, and sets `got`; false when a read fails (the reader keeps the
/// reason). Called from several threads at once for a large file.
using ReadAtFn = std::function<bool(char* buf, std::size_t n, std::size_t offset, std::size_t& got)>;

/// Whether the file, `size` bytes long when it was opened, holds exactly
/// `pieces` one after the other and nothing more (it may have grown since).
/// Reads at most kCompareBlock bytes at a time; each part stops at the
/// first difference any part finds. nullopt when a read before the end of
/// the pieces failed and no difference was found.
std::optional<bool> HoldsPieces(std::size_t size, std::span<const std::string_view> pieces,
                                const ReadAtFn& readAt);

}  // namespace platform
