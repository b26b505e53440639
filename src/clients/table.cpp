#include "clients/table.hpp"

#include <algorithm>
#include <array>

namespace clients {

namespace {

// Group identifiers as the generators' platforms spell them.
constexpr std::string_view kOpenAIGroup = "openai";
constexpr std::string_view kAnthropicGroup = "anthropic";
constexpr std::string_view kGeminiGroup = "gemini";

constexpr Offer kCodexOffers[] = {{kOpenAIGroup, 0}, {kGeminiGroup, 2}};
constexpr Offer kClaudeOffers[] = {{kAnthropicGroup, 0}};
constexpr Offer kDesktopOffers[] = {{kAnthropicGroup, 1}};
constexpr Offer kGeminiOffers[] = {{kGeminiGroup, 0}};
constexpr Offer kAntigravityOffers[] = {{kGeminiGroup, 1}};
constexpr Offer kPiOffers[] = {{kGeminiGroup, 3}};

// Gemini CLI lets its environment win over ".env"; `codex exec` sends
// CODEX_API_KEY instead of the key in auth.json.
constexpr std::string_view kCodexOverrides[] = {"CODEX_API_KEY"};
constexpr std::string_view kGeminiOverrides[] = {"GOOGLE_GEMINI_BASE_URL", "GEMINI_API_KEY", "GEMINI_MODEL"};

// Claude Desktop goes through the service as Claude Code does.
constexpr std::string_view kCodexSignatures[] = {"codex_cli_rs/", "codex_cli", "codex"};
constexpr std::string_view kClaudeSignatures[] = {"claude-cli/", "claude code", "claude_code"};
constexpr std::string_view kGeminiSignatures[] = {"geminicli/", "gemini cli", "gemini_cli"};
constexpr std::string_view kAntigravitySignatures[] = {"antigravity", "agy"};

constexpr std::array<Client, 6> kTable = {{
    {.Id = kCodex,
     .Name = "Codex",
     .FinishName = "Codex（桌面应用和命令行）",
     .Offers = kCodexOffers,
     .TakesGeminiModel = true,
     .Folder = ".codex",
     .FolderVariable = "CODEX_HOME",
     .EnvOverrides = kCodexOverrides,
     .PresetKey = "codex",
     .BlockSignatures = kCodexSignatures},
    {.Id = kClaude,
     .Name = "Claude Code",
     .FinishName = "Claude Code",
     .Offers = kClaudeOffers,
     .Folder = ".claude",
     .FolderVariable = "CLAUDE_CONFIG_DIR",
     .PresetKey = "claude_code",
     .BlockSignatures = kClaudeSignatures},
    {.Id = kDesktop,
     .Name = "Claude 桌面版",
     .FinishName = "Claude 桌面版",
     .Offers = kDesktopOffers,
     .PresetKey = "claude_code",
     .BlockSignatures = kClaudeSignatures},
    {.Id = kGemini,
     .Name = "Gemini CLI",
     .FinishName = "Gemini CLI",
     .Offers = kGeminiOffers,
     .TakesGeminiModel = true,
     .Folder = ".gemini",
     .FolderVariable = "GEMINI_CLI_HOME",
     .FolderVariableIsHome = true,
     .EnvOverrides = kGeminiOverrides,
     .PresetKey = "gemini_cli",
     .BlockSignatures = kGeminiSignatures},
    {.Id = kAntigravity,
     .Name = "Antigravity (agy)",
     .FinishName = "Antigravity（终端版 agy 与桌面端）",
     .Offers = kAntigravityOffers,
     .Folder = ".gemini/antigravity-cli",
     .PresetKey = "antigravity",
     .BlockSignatures = kAntigravitySignatures},
    {.Id = kPi,
     .Name = "pi",
     .FinishName = "pi",
     .Offers = kPiOffers,
     .TakesGeminiModel = true,
     .Folder = ".pi/agent",
     .FolderVariable = "PI_CODING_AGENT_DIR"},
}};

}  // namespace

std::span<const Client> All() {
  return kTable;
}

const Client* Find(std::string_view id) {
  for (const Client& c : kTable) {
    if (c.Id == id) return &c;
  }
  return nullptr;
}

std::vector<std::string> ForGroup(std::string_view group) {
  std::vector<std::pair<int, std::string_view>> offered;
  for (const Client& c : kTable) {
    for (const Offer& o : c.Offers) {
      if (o.Group == group) offered.emplace_back(o.Place, c.Id);
    }
  }
  std::ranges::sort(offered);
  std::vector<std::string> out;
  out.reserve(offered.size());
  for (const auto& [place, id] : offered) out.emplace_back(id);
  return out;
}

std::string Name(std::string_view id) {
  const Client* c = Find(id);
  return c ? std::string(c->Name) : std::string();
}

bool TakesGeminiModel(std::string_view id) {
  const Client* c = Find(id);
  return c && c->TakesGeminiModel;
}

}  // namespace clients
