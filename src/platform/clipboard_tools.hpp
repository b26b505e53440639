// Which helper programs give a Linux desktop's clipboard: wl-paste/wl-copy
// under Wayland, else xclip, else xsel. Kept apart from running them so the
// choice can be tested with a fake environment and program search.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"

namespace platform {

struct ClipboardTool {
  std::string readPath;
  std::vector<std::string> readArgs;
  std::string writePath;
  std::vector<std::string> writeArgs;
};

/// The first usable helper, given the process environment and a PATH search;
/// nullopt when none is installed. wl-clipboard counts only when
/// WAYLAND_DISPLAY is set (its programs fail without a Wayland session).
std::optional<ClipboardTool> PickClipboardTool(
    const std::function<std::string(const std::string&)>& getenv,
    const std::function<core::Result<std::string>(const std::string&)>& lookPath);

}  // namespace platform
