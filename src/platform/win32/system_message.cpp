/*
 * Turns Windows codes into errors in layers: SystemError joins a prefix to ErrorText, which takes
 * the text from SystemMessage or falls back to the number, and ErrorKindOf picks the kind from the
 * code alone.
 */
#include "platform/win32/system_message.hpp"

#include "core/text.hpp"
#include "platform/win32/wide.hpp"

namespace platform::win32 {

std::string SystemMessage(DWORD code, HMODULE module) {
  wchar_t* buf = nullptr;
  // No arguments are passed, so placeholders such as %1 in a message must be left as they are.
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                (module != nullptr ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM);
  // With ALLOCATE_BUFFER the call stores the address of its own buffer in buf, hence the cast and
  // the LocalFree below.
  DWORD n = FormatMessageW(flags, module, code, 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
  std::string text;
  if (n > 0 && buf != nullptr) text = std::string(core::TrimSpace(Narrow(std::wstring_view(buf, n))));
  if (buf != nullptr) LocalFree(buf);
  return text;
}

std::string ErrorText(DWORD code, HMODULE module) {
  std::string text = SystemMessage(code, module);
  if (text.empty()) return core::Sprintf("错误 %lu", static_cast<unsigned long>(code));
  return text;
}

core::ErrorKind ErrorKindOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return core::ErrorKind::NotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return core::ErrorKind::AlreadyExists;
    case ERROR_ACCESS_DENIED:
      return core::ErrorKind::PermissionDenied;
    default:
      return core::ErrorKind::None;
  }
}

core::Error SystemError(std::string_view before, DWORD code) {
  return core::Error(std::string(before) + ErrorText(code), ErrorKindOf(code));
}

}  // namespace platform::win32
