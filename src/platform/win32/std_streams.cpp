/*
 * Writes bytes straight to the process's standard handles through one shared loop, which gives up
 * silently when a handle is missing or a write fails.
 */
#include "platform/std_streams.hpp"

#include <windows.h>

#include <algorithm>

namespace platform {

namespace {

void writeAll(DWORD which, std::string_view s) {
  HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
  while (!s.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(s.size(), 1 << 20));
    DWORD written = 0;
    if (!WriteFile(h, s.data(), chunk, &written, nullptr) || written == 0) return;
    // A write may accept less than offered; the loop continues with the rest.
    s.remove_prefix(written);
  }
}

}  // namespace

void WriteStandardOutput(std::string_view text) {
  writeAll(STD_OUTPUT_HANDLE, text);
}

void WriteStandardError(std::string_view text) {
  writeAll(STD_ERROR_HANDLE, text);
}

}  // namespace platform
