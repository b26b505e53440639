#include "platform/console.hpp"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/home.hpp"
#include "platform/paths.hpp"

namespace platform {

namespace {

// Writes UTF-8 bytes as they are; the console's code page is left alone.
void writeAll(HANDLE h, std::string_view s) {
  while (!s.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(s.size(), 1 << 20));
    DWORD written = 0;
    if (!WriteFile(h, s.data(), chunk, &written, nullptr) || written == 0) return;
    s.remove_prefix(written);
  }
}

TextOutput handleOutput(HANDLE h) {
  auto state = std::make_shared<HANDLE>(h);
  return TextOutput{[state](std::string_view s) {
                      if (*state != INVALID_HANDLE_VALUE) writeAll(*state, s);
                    },
                    [state] {
                      if (*state != INVALID_HANDLE_VALUE) CloseHandle(*state);
                      *state = INVALID_HANDLE_VALUE;
                    }};
}

}  // namespace

std::optional<TextOutput> OpenCliOutputFile(const std::string& appDir) {
  // New folders inherit the access list of the user's profile, which
  // already admits only the user (and the system).
  std::filesystem::path dir = PathFromUtf8(appDir);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) return std::nullopt;
  HANDLE h = CreateFileW((dir / L"cli-output.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  return handleOutput(h);
}

TextOutput OpenCliOutput() {
  // Started from a shell: write into its console, below the prompt that the
  // shell has already printed again (it does not wait for a GUI program).
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    HANDLE h = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      TextOutput out = handleOutput(h);
      out.write("\r\n");
      return out;
    }
  }
  auto home = HomeDir();
  if (!home) return DiscardOutput();
  auto file = OpenCliOutputFile(JoinPath({*home, ".quelto-setup"}));
  return file ? *file : DiscardOutput();
}

}  // namespace platform
