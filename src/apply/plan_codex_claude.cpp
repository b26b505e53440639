// Planning the Codex and Claude Code files.
#include <nlohmann/json.hpp>

#include "apply/plan_files.hpp"
#include "apply/plan_steps.hpp"
#include "merge/claude_merge.hpp"
#include "merge/text_encoding.hpp"
#include "merge/toml_merge.hpp"

namespace apply {

namespace {

// True when the present login file holds a ChatGPT account login.
bool hasChatGPTLogin(std::string_view text) {
  // The last argument turns exceptions off: malformed text gives a discarded value, which counts
  // as no account login.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  // The key alone decides, whatever it holds. An auth_mode must be a string equal to "chatgpt";
  // the type is tested first because get would throw on a number.
  if (j.contains("tokens")) return true;
  auto mode = j.find("auth_mode");
  return mode != j.end() && mode->is_string() && mode->get<std::string>() == "chatgpt";
}

// The login file is replaced whole, never merged. The present text is decoded just to learn its
// line ends and whether an account login is about to be lost.
core::Result<FileChange> planCodexAuth(const Env& env, const gen::CodexOutput& codex) {
  auto present = readExisting(env.CodexAuthPath());
  if (!present) return core::Fail(present.error());
  FileChange change = newChange(env.CodexAuthPath(), "Codex 登录凭证", "codex");
  change.Existed = present->exists;
  change.Before = std::move(present->bytes);
  change.Mode = change.Existed ? Mode::Replace : Mode::Create;
  bool crlf = false;
  if (change.Existed) {
    std::string flat;
    auto decoded = merge::Decode(change.Before.view(flat));
    // A file that does not decode is still replaced, with LF line ends and no login note, since
    // none of its content is carried over.
    if (!decoded.error) {
      crlf = decoded.usesCRLF;
      if (hasChatGPTLogin(decoded.text)) {
        change.Notes.emplace_back("原来的 ChatGPT 账号登录状态会被替换（已备份，可「恢复原配置」找回）");
      }
    }
  }
  // Comes last because it compares the new bytes with Before and may turn Replace into Unchanged.
  finish(codex.AuthJSON, crlf, change);
  return change;
}

}  // namespace

// Appends the configuration, then the login file, then the catalog. An empty AuthJSON or
// CatalogJSON means that file is not planned at all, so it is not even read. After a failure,
// `out` keeps what was appended before it.
core::Status planCodex(const Env& env, const gen::CodexOutput& codex, Changes& out) {
  auto config = planMergeOrRewrite(
      newChange(env.CodexConfigPath(), "Codex 配置", "codex"), codex.ConfigTOML,
      [&](std::string_view text) -> core::Result<merge::NotedText> {
        auto merged = merge::MergeToml(text, codex.ConfigTOML, codex.Edits);
        if (!merged) return core::Fail(merged.error());
        // This merge has no notes of its own, so the list is empty.
        return merge::NotedText{std::move(*merged), {}};
      },
      [](const core::Error& e) {
        return "原文件无法安全合并（" + e.Message() + "），已整份重写（原文件已备份）";
      });
  if (auto ok = append(std::move(config), out); !ok) return ok;
  if (!codex.AuthJSON.empty()) {
    if (auto ok = append(planCodexAuth(env, codex), out); !ok) return ok;
  }
  if (!codex.CatalogJSON.empty()) {
    auto catalog = planWhole(env.CodexCatalogPath(), "Codex 模型目录", "codex", codex.CatalogJSON);
    if (auto ok = append(std::move(catalog), out); !ok) return ok;
  }
  return {};
}

core::Status planClaude(const Env& env, const gen::ClaudeOutput& claude, bool onboarding, Changes& out) {
  auto settings = planMergeOrRewrite(
      newChange(env.ClaudeSettingsPath(), "Claude Code 配置", "claude"), claude.SettingsJSON,
      [&](std::string_view text) { return merge::MergeClaudeSettings(text, claude.Env); }, noteParse);
  if (auto ok = append(std::move(settings), out); !ok) return ok;
  // Without onboarding the state file is never opened, which also spares reading a very large
  // file.
  if (!onboarding) return {};
  auto state = planMergeOrSkip(
      newChange(env.ClaudeStatePath(), "Claude Code 首次启动引导", "claude"),
      // The state file grows to hundreds of megabytes: the flag is edited
      // in place, not the whole file copied. The text comes decoded, so
      // already checked as UTF-8.
      [](std::string_view text) -> core::Result<ChangedMerge> {
        // The edits are positions in `text`, so they have to be applied to this same decoded text;
        // planMergeOrSkip takes care of that.
        auto edited = merge::EditOnboarding(text, true);
        if (!edited) return core::Fail(edited.error());
        return ChangedMerge{std::move(*edited), std::nullopt};
      },
      SkipNotes{"文件编码无法识别，跳过（不影响使用，首次打开 Claude Code 可能要选一次主题）",
                "文件无法解析，跳过（不影响使用，首次打开 Claude Code 可能要选一次主题）", false});
  return append(std::move(state), out);
}

}  // namespace apply
