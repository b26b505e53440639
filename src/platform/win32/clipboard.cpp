// The Win32 clipboard as CF_UNICODETEXT. Another program may hold the
// clipboard open for a moment (clipboard managers, remote desktop): opening
// is retried for about a second before giving up. Writing opens it with an
// owner window of its own (message-only, for the one call): opened without
// one, EmptyClipboard leaves no owner and SetClipboardData then fails.
// Written text gets the CRLF line ends Windows programs paste.
#include "platform/clipboard.hpp"

#include <windows.h>

#include <cstring>
#include <thread>

#include "platform/win32/system_message.hpp"
#include "platform/win32/wide.hpp"

namespace platform {

namespace {

const char* const kHeld = "剪贴板正被其他程序占用，请稍后再试";

bool openClipboard(HWND owner = nullptr) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (OpenClipboard(owner)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

struct ClipboardOpen {
  ~ClipboardOpen() { CloseClipboard(); }
};

core::Error lastError(const char* what) {
  return core::Error(std::string(what) + win32::ErrorText(GetLastError()));
}

core::Result<std::string> readText() {
  if (!openClipboard()) return core::Fail(core::Error::Wrap("读取剪贴板失败：", core::Error(kHeld)));
  ClipboardOpen open;
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return std::string();
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (data == nullptr) return core::Fail(lastError("读取剪贴板失败："));
  const auto* chars = static_cast<const wchar_t*>(GlobalLock(data));
  if (chars == nullptr) return core::Fail(lastError("读取剪贴板失败："));
  // The text ends at its terminator, or at the end of the block when a
  // program put it there without one.
  size_t limit = GlobalSize(data) / sizeof(wchar_t);
  size_t n = 0;
  while (n < limit && chars[n] != L'\0') ++n;
  std::string text = win32::Narrow(std::wstring_view(chars, n));
  GlobalUnlock(data);
  return text;
}

// A window that only receives messages, destroyed with the object.
class OwnerWindow {
 public:
  OwnerWindow()
      : hwnd_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr)) {}
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;
  ~OwnerWindow() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  }
  HWND get() const { return hwnd_; }

 private:
  HWND hwnd_;
};

// Every line feed not already after a carriage return gets one.
std::string withCrlf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

core::Status writeText(const std::string& text) {
  std::wstring wide = win32::Widen(withCrlf(text));
  size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (block == nullptr) return core::Fail(lastError("写入剪贴板失败："));
  void* dest = GlobalLock(block);
  if (dest == nullptr) {
    GlobalFree(block);
    return core::Fail(lastError("写入剪贴板失败："));
  }
  std::memcpy(dest, wide.c_str(), bytes);
  GlobalUnlock(block);
  OwnerWindow owner;
  if (owner.get() == nullptr) {
    core::Error err = lastError("写入剪贴板失败：");
    GlobalFree(block);
    return core::Fail(err);
  }
  if (!openClipboard(owner.get())) {
    GlobalFree(block);
    return core::Fail(core::Error::Wrap("写入剪贴板失败：", core::Error(kHeld)));
  }
  ClipboardOpen open;
  if (!EmptyClipboard() || SetClipboardData(CF_UNICODETEXT, block) == nullptr) {
    core::Error err = lastError("写入剪贴板失败：");
    GlobalFree(block);
    return core::Fail(err);
  }
  return {};  // the clipboard owns the block now
}

}  // namespace

Clipboard SystemClipboard() {
  return Clipboard{readText, writeText};
}

}  // namespace platform
