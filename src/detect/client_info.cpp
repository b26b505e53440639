#include "detect/client_info.hpp"

#include <nlohmann/json.hpp>

#include "clients/table.hpp"
#include "core/utf.hpp"
#include "detect/download_links.hpp"

namespace detect {

namespace {

// Where to get each client and how to install it. In the tips, {nodejs} and
// {git} stand for the download sites of Node.js and Git for Windows, {url}
// for the client's own link.
struct InstallHelp {
  std::string_view id;
  std::string_view url;
  std::string_view tip;
};

constexpr InstallHelp kInstallHelp[] = {
    {clients::kCodex, kCodexStoreURL,
     "推荐安装 Codex 桌面应用：点下面的链接打开微软商店，商店里的名字叫「ChatGPT」，发布者是 OpenAI。"
     "也可以只装命令行：先安装 Node.js（{nodejs} 下载 LTS 版），再打开 PowerShell 运行 npm install -g "
     "@openai/codex"},
    {clients::kClaude, kClaudeCodeURL,
     "先安装 Node.js（{nodejs} 下载 LTS 版）和 Git for Windows（{git}），"
     "再打开 PowerShell 运行：npm install -g @anthropic-ai/claude-code（最新安装方式以官方文档为准）"},
    {clients::kDesktop, kClaudeDesktopURL, "到 Claude 官网下载 Windows 版安装包，安装后不需要登录官方账号。"},
    {clients::kGemini, kGeminiCLIURL,
     "先安装 Node.js 20 或更高版本（{nodejs} 下载 LTS 版），再打开终端（PowerShell）运行：npm install -g "
     "@google/gemini-cli"},
    {clients::kPi, kPiURL,
     "先安装 Node.js 22 或更高版本（{nodejs} 下载 LTS 版）和 Git for Windows"
     "（{git}，pi 在 Windows 上默认用 Git Bash 执行命令），"
     "再打开终端（PowerShell）运行：npm install -g --ignore-scripts @earendil-works/pi-coding-agent"},
    {clients::kAntigravity, kAntigravityURL,
     "前往 {url} 下载 Antigravity（桌面端或终端版 agy），装好后重新打开即可自动生效"},
};

// `tip` with its placeholders replaced.
std::string expandTip(std::string_view tip, std::string_view url) {
  std::string out;
  while (!tip.empty()) {
    size_t open = tip.find('{');
    size_t close = open == std::string_view::npos ? open : tip.find('}', open);
    if (close == std::string_view::npos) break;
    out += tip.substr(0, open);
    std::string_view name = tip.substr(open + 1, close - open - 1);
    if (name == "nodejs") {
      out += kNodeJSURL;
    } else if (name == "git") {
      out += kGitForWindowsURL;
    } else if (name == "url") {
      out += url;
    } else {
      out += tip.substr(open, close - open + 1);
    }
    tip.remove_prefix(close + 1);
  }
  out += tip;
  return out;
}

// File names and process paths need not be valid UTF-8 on every system;
// the JSON writer would refuse them, so bad bytes become U+FFFD.
std::string text(const std::string& s) {
  return core::ToValidUtf8(s);
}

std::vector<std::string> texts(const std::vector<std::string>& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const std::string& s : list) out.push_back(text(s));
  return out;
}

template <class Json>
void toJson(Json& j, const ClientInfo& c) {
  j = Json::object();
  j["id"] = text(c.ID);
  j["name"] = text(c.Name);
  j["installed"] = c.Installed;
  if (!c.Executable.empty()) j["executable"] = text(c.Executable);
  if (!c.Version.empty()) j["version"] = text(c.Version);
  j["config_dir"] = text(c.ConfigDir);
  j["has_config"] = c.HasConfig;
  if (!c.Evidence.empty()) j["evidence"] = texts(c.Evidence);
  if (!c.Checked.empty()) j["checked"] = texts(c.Checked);
  if (!c.Kinds.empty()) j["kinds"] = texts(c.Kinds);
  if (!c.Processes.empty()) j["processes"] = texts(c.Processes);
  j["install_url"] = c.InstallURL;
  j["install_tip"] = c.InstallTip;
}

}  // namespace

void ClientInfo::hit(const std::string& path, const std::string& line) {
  Installed = true;
  if (Executable.empty() && !path.empty()) Executable = path;
  Evidence.push_back(line);
}

ClientInfo NewClientInfo(std::string_view id) {
  ClientInfo c;
  c.ID = std::string(id);
  c.Name = clients::Name(id);
  for (const InstallHelp& h : kInstallHelp) {
    if (h.id != id) continue;
    c.InstallURL = std::string(h.url);
    c.InstallTip = expandTip(h.tip, h.url);
  }
  return c;
}

void to_json(nlohmann::json& j, const ClientInfo& c) {
  toJson(j, c);
}
void to_json(nlohmann::ordered_json& j, const ClientInfo& c) {
  toJson(j, c);
}

}  // namespace detect
