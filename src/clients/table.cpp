/*
 * Holds the fixed table of clients and answers questions about it by walking its rows. The small
 * arrays supply the offers, override variables and block signatures; a row stores only spans over
 * them, so they must live as long as the table does. Find turns an identifier into its row, and
 * the name and model lookups read one field of that row, with an empty or false result when there
 * is none. ForGroup works in the other direction, from a group to the clients whose offers name
 * it.
 */
#include "clients/table.hpp"

#include <algorithm>
#include <array>

namespace clients {

namespace {

// Group identifiers as the generators' platforms spell them.
constexpr std::string_view kOpenAIGroup = "openai";
// ForGroup compares these texts exactly, so a spelling that differs from the caller's, even by
// case, yields an empty list instead of an error.
constexpr std::string_view kAnthropicGroup = "anthropic";
constexpr std::string_view kGeminiGroup = "gemini";

// The number is a place within the group, so it must be unique across all these arrays, not within
// one. The Gemini group runs gemini 0, antigravity 1, codex 2, pi 3; another client there would
// take 4 or shift the others.
constexpr Offer kCodexOffers[] = {
    {kOpenAIGroup, 0},
    {kGeminiGroup, 2,
     "Codex 现在的配置会被替换成这个 Key 的 Gemini 配置；原配置先备份，可以随时「恢复原配置」。",
     "Codex 原来的配置已经换成这个 Key 的 Gemini 配置，需要时可以「恢复原配置」。"}};
constexpr Offer kClaudeOffers[] = {{kAnthropicGroup, 0}};
constexpr Offer kDesktopOffers[] = {{kAnthropicGroup, 1}};
constexpr Offer kGeminiOffers[] = {{kGeminiGroup, 0}};
constexpr Offer kAntigravityOffers[] = {{kGeminiGroup, 1}};
constexpr Offer kPiOffers[] = {{kGeminiGroup, 3}};

// Gemini CLI lets its environment win over ".env"; `codex exec` sends
// CODEX_API_KEY instead of the key in auth.json.
constexpr std::string_view kCodexOverrides[] = {"CODEX_API_KEY"};
// Rows without such a list leave EnvOverrides as an empty span, meaning that no listed variable
// wins over their files.
constexpr std::string_view kGeminiOverrides[] = {"GOOGLE_GEMINI_BASE_URL", "GEMINI_API_KEY", "GEMINI_MODEL"};

// Claude Desktop goes through the service as Claude Code does.
constexpr std::string_view kCodexSignatures[] = {"codex_cli_rs/", "codex_cli", "codex"};
// The Claude Code and Claude Desktop rows both point to this list, so an edit here changes how
// both are matched.
constexpr std::string_view kClaudeSignatures[] = {"claude-cli/", "claude code", "claude_code"};
constexpr std::string_view kGeminiSignatures[] = {"geminicli/", "gemini cli", "gemini_cli"};
constexpr std::string_view kAntigravitySignatures[] = {"antigravity", "agy"};

// The 6 must grow with the rows: one row too many does not compile, while a missing one would
// leave a record with empty fields at the end. Designated initialisers have to follow the field
// order of Client, and a field left out keeps its default, as PresetKey does for pi. Row order is
// what All() and FolderVariables() return.
constexpr std::array<Client, 6> kTable = {{
    {.Id = kCodex,
     .Name = "Codex",
     .FinishName = "Codex（桌面应用和命令行）",
     .AppName = "Codex 桌面应用",
     .Offers = kCodexOffers,
     .TakesGeminiModel = true,
     .Folder = ".codex",
     .FolderVariable = "CODEX_HOME",
     .EnvOverrides = kCodexOverrides,
     .EnvOverride = {.Effect = "，codex exec 会用它代替本程序写入 auth.json 的 Key，服务会拒绝请求（401）。",
                     .Reminder = "环境变量冲突（Codex 会用它代替 auth.json 的 Key）：",
                     .Step = "会让 Codex 不用写入的 Key："},
     .PresetKey = "codex",
     .BlockSignatures = kCodexSignatures,
     .Page = {.UsageName = "Codex",
              .Usage = "在开始菜单里找到「ChatGPT」桌面应用，完全退出后重新打开；或者在 PowerShell 里输入 "
                       "`codex`。桌面应用和命令行共用同一份配置。",
              .TrayApp = true,
              .DesktopUpgradeHint = true},
     .InstallURL = kCodexStoreURL,
     .InstallTip =
         "推荐安装 Codex 桌面应用：点下面的链接打开微软商店，商店里的名字叫「ChatGPT」，发布者是 OpenAI。"
         "也可以只装命令行：先安装 Node.js（{nodejs} 下载 LTS 版），再打开 PowerShell 运行 npm install -g "
         "@openai/codex"},
    {.Id = kClaude,
     .Name = "Claude Code",
     .FinishName = "Claude Code",
     .Offers = kClaudeOffers,
     .Folder = ".claude",
     .FolderVariable = "CLAUDE_CONFIG_DIR",
     .PresetKey = "claude_code",
     .BlockSignatures = kClaudeSignatures,
     .Page = {.UsageName = "Claude Code",
              .Usage = "在项目文件夹里打开 PowerShell，输入 `claude`，不需要登录 Anthropic 账号。"},
     .InstallURL = "https://code.claude.com/docs/en/overview",
     .InstallTip =
         "先安装 Node.js（{nodejs} 下载 LTS 版）和 Git for Windows（{git}），"
         "再打开 PowerShell 运行：npm install -g @anthropic-ai/claude-code（最新安装方式以官方文档为准）"},
    {.Id = kDesktop,
     .Name = "Claude 桌面版",
     .FinishName = "Claude 桌面版",
     .AppName = "Claude 桌面版",
     .Offers = kDesktopOffers,
     .PresetKey = "claude_code",
     .BlockSignatures = kClaudeSignatures,
     .Page = {.UsageName = "Claude 桌面版",
              .Usage = "重新打开后会进入第三方服务模式，显示 quelto "
                       "的配置，不需要登录。「恢复原配置」后回到官方登录。",
              .TrayApp = true},
     .InstallURL = "https://claude.ai/download",
     .InstallTip = "到 Claude 官网下载 Windows 版安装包，安装后不需要登录官方账号。"},
    {.Id = kGemini,
     .Name = "Gemini CLI",
     .FinishName = "Gemini CLI",
     .Offers = kGeminiOffers,
     .TakesGeminiModel = true,
     .Folder = ".gemini",
     .FolderVariable = "GEMINI_CLI_HOME",
     .FolderVariableIsHome = true,
     .EnvOverrides = kGeminiOverrides,
     .EnvOverride = {.Effect = "，Gemini CLI 会优先用环境变量里的值，本程序写入的配置不会生效。",
                     .Reminder = "环境变量冲突（Gemini CLI 配置不会生效）：",
                     .Step = "会让 Gemini CLI 配置不生效：",
                     .NoneStep = "没有冲突的 Gemini 环境变量"},
     .PresetKey = "gemini_cli",
     .BlockSignatures = kGeminiSignatures,
     .Page = {.UsageName = "Gemini CLI",
              .Usage =
                  "重新打开终端，输入 `gemini`。问是否信任文件夹时选 `Trust folder`，否则这些设置不生效。"
                  "项目文件夹里自己的 `.env` 文件会盖过这些设置。",
              .HelpLabel = "查看 Gemini CLI 使用说明"},
     .InstallURL = "https://github.com/google-gemini/gemini-cli",
     .InstallTip =
         "先安装 Node.js 20 或更高版本（{nodejs} 下载 LTS 版），再打开终端（PowerShell）运行：npm install -g "
         "@google/gemini-cli"},
    {.Id = kAntigravity,
     .Name = "Antigravity (agy)",
     .FinishName = "Antigravity（终端版 agy 与桌面端）",
     .Offers = kAntigravityOffers,
     .Folder = ".gemini/antigravity-cli",
     .PresetKey = "antigravity",
     .BlockSignatures = kAntigravitySignatures,
     .UserEnv = true,
     .Page = {.CardNote = "终端版 agy 和桌面端共用这份设置：写入 Windows 用户环境变量，地址是不带 `/v1` "
                          "的根地址。对话里用 `/effort` 切换思考强度。",
              .NoUserEnvNote = "这台电脑上不能写入用户环境变量（只有 Windows 上可以），所以这里配置不了 "
                               "Antigravity：选上也只会列出要设置的内容，不会写入。",
              .ModelHint =
                  "Antigravity 在对话里用 `/model` 选模型、用 `/effort` 调思考强度，所以这里不写默认模型。",
              .UsageName = "Antigravity",
              .Usage = "重新打开终端输入 `agy`，或者重启桌面端。对话里用 `/model` 换模型，用 `/effort` "
                       "调思考强度（low / medium / high / xhigh）。",
              .HelpLabel = "查看 Antigravity 使用说明",
              .TrayApp = true},
     .InstallURL = "https://antigravity.google",
     .InstallTip = "前往 {url} 下载 Antigravity（桌面端或终端版 agy），装好后重新打开即可自动生效"},
    {.Id = kPi,
     .Name = "pi",
     .FinishName = "pi",
     .Offers = kPiOffers,
     .TakesGeminiModel = true,
     .Folder = ".pi/agent",
     .FolderVariable = "PI_CODING_AGENT_DIR",
     .Page = {.UsageName = "pi", .Usage = "重新打开终端，输入 `pi`，用 `/model` 切换模型。"},
     .InstallURL = "https://www.npmjs.com/package/@earendil-works/pi-coding-agent",
     .InstallTip =
         "先安装 Node.js 22 或更高版本（{nodejs} 下载 LTS 版）和 Git for Windows"
         "（{git}，pi 在 Windows 上默认用 Git Bash 执行命令），"
         "再打开终端（PowerShell）运行：npm install -g --ignore-scripts @earendil-works/pi-coding-agent"},
}};

}  // namespace

// The span refers to the table itself, which has static storage, so callers may keep it or
// pointers into it for the whole run.
std::span<const Client> All() {
  return kTable;
}

// The match is exact and the first row wins, so a repeated identifier would hide the later row.
// The pointer stays valid for the whole run.
const Client* Find(std::string_view id) {
  for (const Client& c : kTable) {
    if (c.Id == id) return &c;
  }
  return nullptr;
}

// Collects (place, identifier) pairs in table order, sorts them and drops the places. For "gemini"
// it gathers (2, codex), (0, gemini), (1, antigravity), (3, pi) and returns gemini, antigravity,
// codex, pi.
std::vector<std::string> ForGroup(std::string_view group) {
  std::vector<std::pair<int, std::string_view>> offered;
  for (const Client& c : kTable) {
    for (const Offer& o : c.Offers) {
      // One client can match for several groups with different places: codex is 0 for "openai" and
      // 2 for "gemini".
      if (o.Group == group) offered.emplace_back(o.Place, c.Id);
    }
  }
  // Pairs order by place first; two clients with the same place would fall back to alphabetical
  // order, not table order.
  std::ranges::sort(offered);
  std::vector<std::string> out;
  out.reserve(offered.size());
  for (const auto& [place, id] : offered) out.emplace_back(id);
  return out;
}

// Claude Desktop and Antigravity have no variable and are skipped. GEMINI_CLI_HOME is included
// although it names the home folder rather than the client's own, so code that resolves a path
// must also look at FolderVariableIsHome.
std::vector<std::string_view> FolderVariables() {
  std::vector<std::string_view> out;
  for (const Client& c : kTable) {
    if (!c.FolderVariable.empty()) out.push_back(c.FolderVariable);
  }
  return out;
}

// The string is built explicitly because a string_view does not convert to std::string by itself.
std::string Name(std::string_view id) {
  const Client* c = Find(id);
  return c ? std::string(c->Name) : std::string();
}

// An empty result does not tell an unknown identifier from a client without an AppName; Find does.
// Antigravity gives an empty text here although its page sets TrayApp, as the two fields are
// independent.
std::string AppName(std::string_view id) {
  const Client* c = Find(id);
  return c ? std::string(c->AppName) : std::string();
}

// The answer ignores the group: codex gives true even when it is configured for "openai", so the
// caller has to know that the group is Gemini.
bool TakesGeminiModel(std::string_view id) {
  const Client* c = Find(id);
  return c && c->TakesGeminiModel;
}

}  // namespace clients
