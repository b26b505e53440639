// What both systems' ReadFile and FileHolds do over an open file, apart
// from the system's read calls: a whole read and a comparison against pieces
// of text, a large file in parts at the same time (core/parallel.hpp). Each
// system passes its own positional reader.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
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

/// What ReadWhole found.
enum class WholeRead { Done, Failed, TooLarge };

/// Reads into `out` the file that was `size` bytes long when it was opened:
/// one read of that size, straight into `out`, then whatever the file has
/// grown by since, so that a file that grows while it is read is bounded by
/// `maxBytes` all the same. Failed when a read fails (the reader keeps the
/// reason), TooLarge past `maxBytes`.
WholeRead ReadWhole(std::size_t size, std::size_t maxBytes, const ReadAtFn& readAt, std::string& out);

}  // namespace platform
