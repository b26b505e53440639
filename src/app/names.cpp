#include "app/names.hpp"

#include "apply/file_change.hpp"
#include "clients/table.hpp"
#include "core/text.hpp"

namespace app {

std::string clientName(std::string_view id) {
  return clients::Name(id);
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
