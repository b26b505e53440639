// The command line's output on Windows: a file or pipe the starter handed
// over, else the console of the shell that started the program, else
// cli-output.txt.
#include "platform/console.hpp"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/home.hpp"
#include "platform/paths.hpp"
#include "platform/win32/console_output.hpp"
#include "platform/win32/wide.hpp"

namespace platform {

namespace {

// Writes UTF-8 bytes as they are, for files and pipes.
void writeBytes(HANDLE h, std::string_view s) {
  while (!s.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(s.size(), 1 << 20));
    DWORD written = 0;
    if (!WriteFile(h, s.data(), chunk, &written, nullptr) || written == 0) return;
    s.remove_prefix(written);
  }
}

void writeConsole(HANDLE h, std::wstring_view s) {
  while (!s.empty()) {
    // Old consoles refuse very long writes; 8 K characters always pass.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(s.size(), 8192));
    DWORD written = 0;
    if (!WriteConsoleW(h, s.data(), chunk, &written, nullptr) || written == 0) return;
    s.remove_prefix(written);
  }
}

// The length of `s` without an unfinished UTF-8 sequence at its end.
size_t completeUtf8Prefix(std::string_view s) {
  size_t n = s.size();
  for (size_t back = 1; back <= 3 && back <= n; ++back) {
    unsigned char c = static_cast<unsigned char>(s[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return need > back ? n - back : n;
  }
  return n;
}

TextOutput byteOutput(HANDLE h, bool own) {
  auto state = std::make_shared<HANDLE>(h);
  return TextOutput{[state](std::string_view s) {
                      if (*state != INVALID_HANDLE_VALUE) writeBytes(*state, s);
                    },
                    [state, own] {
                      if (own && *state != INVALID_HANDLE_VALUE) CloseHandle(*state);
                      *state = INVALID_HANDLE_VALUE;
                    }};
}

bool isConsole(HANDLE h) {
  DWORD mode = 0;
  return GetConsoleMode(h, &mode) != 0;
}

}  // namespace

namespace win32 {

TextOutput ConsoleTextOutput(HANDLE h, bool own) {
  struct State {
    HANDLE h;
    std::string pending;  // the start of a character whose end has not come yet
  };
  auto state = std::make_shared<State>(State{h, {}});
  return TextOutput{[state](std::string_view s) {
                      if (state->h == INVALID_HANDLE_VALUE) return;
                      state->pending.append(s);
                      size_t n = completeUtf8Prefix(state->pending);
                      writeConsole(state->h, Widen(std::string_view(state->pending).substr(0, n)));
                      state->pending.erase(0, n);
                    },
                    [state, own] {
                      if (state->h == INVALID_HANDLE_VALUE) return;
                      if (!state->pending.empty()) writeConsole(state->h, Widen(state->pending));
                      if (own) CloseHandle(state->h);
                      state->h = INVALID_HANDLE_VALUE;
                    }};
}

std::optional<TextOutput> InheritedOutput() {
  for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE h = GetStdHandle(which);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) continue;
    switch (GetFileType(h)) {
      case FILE_TYPE_DISK:
      case FILE_TYPE_PIPE:
        return byteOutput(h, false);
      case FILE_TYPE_CHAR:
        return isConsole(h) ? ConsoleTextOutput(h, false) : byteOutput(h, false);
      default:
        break;  // a stale console handle of a parent: unusable
    }
  }
  return std::nullopt;
}

}  // namespace win32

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
  return byteOutput(h, true);
}

TextOutput OpenCliOutput() {
  // Redirected (a file, a pipe, a script reading the output): write there,
  // even when the shell also has a console.
  if (auto inherited = win32::InheritedOutput()) return *std::move(inherited);
  // Started from a shell: write into its console, below the prompt that the
  // shell has already printed again (it does not wait for a GUI program).
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    HANDLE h = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      TextOutput out = win32::ConsoleTextOutput(h, true);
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
