/*
 * Words single report lines from detection results and environment conflicts. Optional parts of a
 * client's line carry their own leading separator, so leaving one out needs no change to its
 * neighbours.
 */
#include "diag/report_lines.hpp"

#include "clients/table.hpp"
#include "core/text.hpp"

namespace diag {

std::string ClientLine(const detect::ClientInfo& c) {
  std::string line = c.Name + "：";
  if (c.Installed) {
    line += "已检测到";
    if (!c.Version.empty()) line += " " + c.Version;
    if (!c.Executable.empty()) line += " " + c.Executable;
    if (!c.Kinds.empty()) line += "（" + core::Join(c.Kinds, "、") + "）";
    line += "；依据：" + core::Join(c.Evidence, "；");
  } else {
    line += "没有自动找到；查过：" + core::Join(c.Checked, "；");
  }
  if (!c.Processes.empty()) line += "；看到的进程：" + core::Join(c.Processes, "；");
  if (c.HasConfig) line += "；配置目录已存在 " + c.ConfigDir;
  return line;
}

std::vector<std::string_view> ReportedEnvVars() {
  std::vector<std::string_view> out = {"OPENAI_API_KEY", "OPENAI_BASE_URL", "ANTHROPIC_API_KEY",
                                       "ANTHROPIC_AUTH_TOKEN", "ANTHROPIC_BASE_URL"};
  const std::vector<std::string_view> folders = clients::FolderVariables();
  // The folder variables go in before the proxies, so new table entries land in the middle and the
  // proxies stay last.
  out.insert(out.end(), folders.begin(), folders.end());
  out.insert(out.end(), {"HTTPS_PROXY", "HTTP_PROXY"});
  return out;
}

std::string EnvSetReminder(std::string_view name) {
  return "检测到环境变量 " + std::string(name) + " 已设置（可能覆盖本程序写入的配置）";
}

std::string ConflictReminder(const detect::EnvConflict& conflict) {
  const clients::Client* row = clients::Find(conflict.Client);
  // A client without a table row gets the general prefix; Diag then decides whether the value may
  // be shown.
  return std::string(row ? row->EnvOverride.Reminder : "环境变量冲突：") + conflict.Diag();
}

}  // namespace diag
