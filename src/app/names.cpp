/*
 * Turns client identifiers, plan modes and lists of running applications into the Chinese words
 * the wizard shows. Unknown identifiers raise no error in either lookup.
 */
#include "app/names.hpp"

#include <array>
#include <utility>

#include "apply/file_change.hpp"
#include "core/text.hpp"

namespace app {

std::string clientName(std::string_view id) {
  // The array size is written out, so a seventh row does not compile until the 6 is raised.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kNames = {{
      {"codex", "Codex"},
      {"claude", "Claude Code"},
      {"desktop", "Claude 桌面版"},
      {"gemini", "Gemini CLI"},
      {"antigravity", "Antigravity (agy)"},
      {"pi", "pi"},
  }};
  for (const auto& [key, name] : kNames) {
    if (key == id) return std::string(name);
  }
  return "";
}

std::string modeText(std::string_view mode) {
  if (auto m = apply::ParseMode(mode)) return std::string(apply::ModeWords(*m));
  return std::string(mode);
}

std::string runningMessage(const std::vector<std::string>& names) {
  return "请先完全退出 " + core::Join(names, "、") +
         "（包括屏幕右下角托盘里的图标：右键 → 退出），再继续。应用运行时改配置，退出时可能被它自己覆盖。";
}

}  // namespace app
