/*
 * Tries the helpers in a fixed order through the two callbacks it is given, and returns the paths
 * found with the arguments for reading and for writing.
 */
#include "platform/clipboard_tools.hpp"

namespace platform {

std::optional<ClipboardTool> PickClipboardTool(
    const std::function<std::string(const std::string&)>& getenv,
    const std::function<core::Result<std::string>(const std::string&)>& lookPath) {
  if (!getenv("WAYLAND_DISPLAY").empty()) {
    auto paste = lookPath("wl-paste");
    auto copy = lookPath("wl-copy");
    // Both halves must be found; with wl-paste alone the search goes on to xclip.
    if (paste && copy) return ClipboardTool{*paste, {"--no-newline"}, *copy, {}};
  }
  if (auto xclip = lookPath("xclip")) {
    return ClipboardTool{
        *xclip, {"-selection", "clipboard", "-o"}, *xclip, {"-selection", "clipboard", "-i"}};
  }
  if (auto xsel = lookPath("xsel")) {
    return ClipboardTool{*xsel, {"--clipboard", "--output"}, *xsel, {"--clipboard", "--input"}};
  }
  return std::nullopt;
}

}  // namespace platform
