/*
 * Assembles the help text, taking the base URL and the key prefix from the settings so that the
 * examples follow them. The tests compare the result character by character, blanks included.
 */
#include "cli/usage.hpp"

#include "cli/options.hpp"
#include "core/settings.hpp"

namespace cli {

std::string UsageText() {
  const core::Settings& s = core::GetSettings();
  const std::string key = s.keyPrefix + "xxx";
  // Shared tail of both offline examples; it brings its own leading blank and final line feed.
  const std::string offline =
      " --base " + s.defaultBaseURL + " --catalog codex-models.json --key " + key + " --home /tmp/h\n";
  std::string out;
  out += "quelto 配置助手 命令行模式\n\n";
  out += "  默认 --dry-run：只打印将写入的文件内容，不改任何文件。\n\n";
  out += "  quelto-setup --key " + key + " [--line default|cn] [--home <目录>]\n";
  out += "  quelto-setup --offline --platform openai" + offline;
  out +=
      "  quelto-setup --offline --platform gemini --clients gemini,codex,pi --model gemini-4-neon" + offline;
  out += "  quelto-setup --apply --key " + key + std::string(14, ' ') + "实际写入（先备份）\n";
  out += "  quelto-setup --restore [--home <目录>]" + std::string(10, ' ') + "按最近一次备份恢复\n";
  out += "\n参数：\n";
  return out;
}

std::string HelpText() {
  return UsageText() + OptionList();
}

}  // namespace cli
