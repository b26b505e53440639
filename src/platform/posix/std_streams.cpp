/*
 * Writes text straight to the standard descriptors, going on after short writes and interrupted
 * calls.
 */
#include "platform/std_streams.hpp"

#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

void writeAll(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t n = ::write(fd, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    // Other errors drop the rest of the text, as callers get no result.
    if (n <= 0) return;
    s.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void WriteStandardOutput(std::string_view text) {
  writeAll(STDOUT_FILENO, text);
}

void WriteStandardError(std::string_view text) {
  writeAll(STDERR_FILENO, text);
}

}  // namespace platform
