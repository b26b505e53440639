/*
 * Carries a run from parsed options to an exit code, either by restoring a backup or by
 * configuring clients. Setup builds a Choice, online or from the options alone, turns it into a
 * Prepared that holds the changes, prints the plan and, with --apply, writes it. Each step needs
 * the result of the one before, and a failing step prints its message and returns, so Apply is
 * reached only after preparation has succeeded. The code is 0 on success, 1 for a failed step and
 * 2 for insufficient options, unless the online step hands back its own.
 */
#include "cli/stages.hpp"

#include <chrono>

#include "api/client.hpp"
#include "api/key_text.hpp"
#include "apply/apply.hpp"
#include "apply/backup.hpp"
#include "apply/restore.hpp"
#include "cli/choice.hpp"
#include "cli/online.hpp"
#include "cli/plan_print.hpp"
#include "cli/reminders.hpp"
#include "clients/table.hpp"
#include "core/settings.hpp"
#include "core/text.hpp"
#include "core/time.hpp"
#include "gen/catalog.hpp"
#include "platform/files.hpp"
#include "setup/lines.hpp"

namespace cli {

namespace {

// Offline preparation: the Codex catalog comes from the --catalog file, and
// no request is made.
core::Result<setup::Prepared> prepareOffline(const apply::Env& env, const std::string& catalogPath,
                                             setup::Choice choice) {
  // Without Codex the catalog is not needed, so an empty or unreadable path matters only inside
  // this branch.
  if (choice.Has(clients::kCodex)) {
    if (catalogPath.empty()) return core::Fail("离线配置 Codex 需要 --catalog");
    // The same bound as a downloaded catalog.
    auto bytes = platform::ReadFile(catalogPath, api::kMaxBodyBytes);
    if (!bytes) return core::Fail(core::Error::Wrap("读取 " + catalogPath + " 失败：", bytes.error()));
    auto catalog = gen::ParseCatalogResponse(*bytes);
    if (!catalog) return core::Fail(catalog.error());
    // `choice` is a by-value parameter: the catalog lands in this function's copy and the caller's
    // Choice stays as it was.
    choice.Catalog = std::move(*catalog);
  }
  return setup::Prepare(core::Context::Background(), nullptr, env, choice);
}

void printGeminiModels(const setup::Prepared& p, const Writer& say) {
  const auto& c = p.Choice;
  // The default model is named only when one is set and the choice needs it; otherwise the line
  // lists just the clients.
  if (!c.GeminiModel.empty() && c.NeedsGeminiModel()) {
    say("默认模型：" + c.GeminiModel + "（配置 " + core::FormatList(c.Clients) + "）\n");
  } else {
    say("配置客户端：" + core::FormatList(c.Clients) + "\n");
  }
  const auto* codex = p.Output<gen::CodexOutput>();
  if (codex && codex->Model != c.GeminiModel) {
    say("提示：" + c.GeminiModel + " 不在 Codex 模型目录里，Codex 用 " + codex->Model + "\n");
  }
}

// Returns 1 only when Apply fails; a run that finds every file up to date still counts as success.
int write(const setup::Prepared& p, const apply::Env& env, const Writer& say) {
  auto result = apply::Apply(env, p.Changes, core::GetSettings().version, std::chrono::system_clock::now());
  if (!result) {
    say("写入失败： " + result.error().Message() + "\n");
    return 1;
  }
  if (result->Written.empty()) {
    // Nothing to write means no backup folder either; naming an empty one
    // would send the user looking for it.
    say("\n已写入 0 个文件：配置已是最新，没有改动任何文件\n");
    return 0;
  }
  // The cast is needed because %d reads an int, while size() has a wider unsigned type.
  say(core::Sprintf("\n已写入 %d 个文件，备份在 %s\n", static_cast<int>(result->Written.size()),
                    result->BackupDir.c_str()));
  return 0;
}

}  // namespace

// No key is known here, so the text goes straight to `out` without the mask RunSetup puts in front
// of it.
int RunRestore(const apply::Env& env, const Writer& out) {
  auto backup = apply::Restore(env);
  if (!backup) {
    out(backup.error().Message() + "\n");
    return 1;
  }
  out("已按 " + core::FormatLocalDateTime(backup->Manifest.CreatedAt) + " 的备份恢复：\n");
  for (const auto& e : backup->Manifest.Entries) {
    // An entry that existed before the backup was put back; one that did not was created by the
    // program, so undoing it means deleting it.
    out(std::string("  ") + (e.Existed ? "已还原" : "已删除（本程序新建的）") + "  " + e.Path + "\n");
  }
  for (const auto& k : backup->KeptEdits) {
    out("  " + apply::KeptEditText(k) + "\n");
  }
  return 0;
}

int RunSetup(const Options& o, const std::string& key, const apply::Env& env, const setup::Lines& lines,
             const Detection& detection, const Writer& out) {
  // Everything printed passes through the mask: a service's error message may
  // quote the key, and command-line output gets pasted into chats and tickets.
  // Only the plan bodies show the key in clear, and only with --show-key.
  Writer say = [&](std::string_view text) { out(api::Scrub(text, key)); };
  api::Client client = api::New(core::GetSettings().version);

  setup::Choice choice;
  if (o.offline) {
    choice = OfflineChoice(o, key);
    if (choice.NeedsGeminiModel() && choice.GeminiModel.empty()) {
      say("离线配置 Gemini 分组需要 --model 指定默认模型（离线时拿不到这个 Key 可用的模型列表）\n");
      return 2;
    }
    if (!o.line.empty()) say("提示：离线模式用 --base 指定地址，忽略 --line\n");
  } else {
    auto online = RunOnline(o, key, client, lines, say);
    // The result holds either an exit code, which ends the run here, or a Choice; past this line
    // std::get cannot find the wrong alternative.
    if (const int* code = std::get_if<int>(&online)) return *code;
    choice = std::get<setup::Choice>(std::move(online));
  }
  // Both modes pass this check, so Prepare is not called without clients or a base URL.
  if (choice.Clients.empty() || choice.BaseURL.empty()) {
    say("离线模式请提供 --platform（openai、anthropic 或 gemini）和 --base\n");
    return 2;
  }

  auto prepared = o.offline ? prepareOffline(env, o.catalog, choice)
                            : setup::Prepare(core::Context::Background(), &client, env, choice);
  if (!prepared) {
    say("生成配置失败： " + prepared.error().Message() + "\n");
    return 1;
  }
  if (prepared->Choice.Platform == gen::kGemini) printGeminiModels(*prepared, say);
  if (o.home.empty()) PrintReminders(*prepared, env, detection, say);

  // The plan goes to `out` because `say` would mask the key even with --show-key; printPlan gets
  // the key and the flag to decide for itself.
  printPlan(out, *prepared, key, o.showKey);
  if (!o.apply) {
    say("\n(dry-run：没有写入任何文件。加 --apply 实际写入)\n");
    return 0;
  }
  return write(*prepared, env, say);
}

}  // namespace cli
