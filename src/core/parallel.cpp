/*
 * Sizes, cuts and runs a job in parts; each part records a failure in its own slot, so the threads
 * need no lock.
 */
#include "core/parallel.hpp"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace core {

std::size_t PartsFor(std::size_t bytes) {
  if (bytes < kPartsFrom) return 1;
  // hardware_concurrency() may return 0 when the count is unknown; the clamp makes that 1.
  const std::size_t threads = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(threads, 1, kMaxParts);
}

std::pair<std::size_t, std::size_t> PartBounds(std::size_t total, std::size_t parts, std::size_t i,
                                               std::size_t align) {
  auto boundary = [&](std::size_t k) {
    if (k >= parts) return total;
    // Splitting off the remainder avoids the overflow that `total * k` could cause. 10 bytes in 3
    // parts are cut at 3 and 6, giving sizes 3, 3 and 4.
    const std::size_t at = total / parts * k + total % parts * k / parts;
    return std::min(total, at / align * align);
  };
  return {boundary(i), boundary(i + 1)};
}

void RunParts(std::size_t parts, const std::function<void(std::size_t)>& job) {
  if (parts == 0) return;
  std::vector<std::exception_ptr> failed(parts);
  auto run = [&](std::size_t i) {
    try {
      job(i);
    } catch (...) {
      // An exception leaving a thread's function would end the program, so it is kept until after
      // the joins.
      failed[i] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::vector<std::size_t> leftOver;
  threads.reserve(parts);
  for (std::size_t i = 1; i < parts; ++i) {
    try {
      threads.emplace_back(run, i);
    } catch (const std::system_error&) {
      leftOver.push_back(i);
    }
  }
  run(0);
  for (std::size_t i : leftOver) run(i);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : failed) {
    if (e) std::rethrow_exception(e);
  }
}

}  // namespace core
