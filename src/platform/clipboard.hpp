// The system clipboard's text.
//
// A capability value, so that logic using the clipboard runs against a fake
// (tools/testsupport/fake_clipboard.hpp). On Windows it is the Win32
// clipboard; on Linux the first of wl-paste/wl-copy (under Wayland), xclip
// and xsel that is installed.
#pragma once

#include <functional>
#include <string>

#include "core/error.hpp"

namespace platform {

struct Clipboard {
  /// The clipboard's text (UTF-8); empty when it holds no text.
  std::function<core::Result<std::string>()> readText;
  /// Replaces the clipboard's content with `text` (UTF-8).
  std::function<core::Status(const std::string& text)> writeText;
};

/// The system clipboard. Its operations fail with a Chinese sentence when the
/// clipboard stays held by another program or no clipboard tool exists.
Clipboard SystemClipboard();

}  // namespace platform
