// One large job cut into a few parts that run at the same time: reading,
// comparing or checking 100 MB in four parts takes about a third of the
// time of one pass. Small jobs stay on the calling thread.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

namespace core {

/// Below this many bytes a job is one part.
inline constexpr std::size_t kPartsFrom = std::size_t{8} << 20;
/// The most parts a job is cut into: more gain nothing once memory is the
/// limit, and the machine has other work.
inline constexpr std::size_t kMaxParts = 4;

/// How many parts a job over `bytes` bytes is worth: 1 below kPartsFrom,
/// else kMaxParts or the number of hardware threads when that is smaller.
std::size_t PartsFor(std::size_t bytes);

/// Part `i` of `total` bytes cut into `parts` nearly equal parts: [first,
/// second). Inner boundaries are multiples of `align`, so parts may be
/// empty when `total` is small.
std::pair<std::size_t, std::size_t> PartBounds(std::size_t total, std::size_t parts, std::size_t i,
                                               std::size_t align = 1);

/// Runs job(0) .. job(parts - 1) at the same time, job(0) on the calling
/// thread, and returns when all have finished. A part whose thread cannot
/// be started runs on the calling thread instead; 0 parts is nothing to do.
/// An exception thrown by a job is thrown here once all have finished (the
/// one of the lowest part).
void RunParts(std::size_t parts, const std::function<void(std::size_t)>& job);

}  // namespace core
