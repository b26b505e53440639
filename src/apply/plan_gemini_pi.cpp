// Planning Gemini CLI's two files, pi's two files and Antigravity's user
// variables.
#include "api/key_text.hpp"
#include "apply/plan_files.hpp"
#include "apply/plan_steps.hpp"
#include "core/text.hpp"
#include "merge/dotenv_editor.hpp"
#include "merge/gemini_merge.hpp"
#include "merge/pi_merge.hpp"

namespace apply {

namespace {

// `reason` opens the sentence, so it must read well directly before the comma that follows. The
// rest tells the user which login method to choose by hand, since the skipped file would have set
// it.
std::string geminiSkipNote(std::string_view reason) {
  return std::string(reason) + "，为保护你原有的设置（如 MCP 服务器）不做修改。" +
         "settings.json 没有改动；第一次打开 Gemini CLI 时如果让你选登录方式，选 Use Gemini API Key";
}

// Shared by the three notes planPi can give when it leaves the settings alone.
constexpr std::string_view kPiModelHint = "打开 pi 后输入 /model，选择 quelto (Gemini) 下面的模型";

// Without a store of user variables (other systems than Windows, or a run on
// another home folder) nothing can be written; the note shows what would be
// set, a key value masked.
std::string noStoreNote(const std::string& name, const std::string& value) {
  // The name decides, not the value: AGY_LLM_GATEWAY_API_KEY contains "KEY" and is masked,
  // AGY_LLM_GATEWAY_URL is shown whole. A secret variable added later needs "KEY" in its name to
  // be masked here.
  const bool secret = name.find("KEY") != std::string::npos;
  return "用户环境变量只能在 Windows 上写入（用 --home "
         "指定用户目录时也不写），这次没有改动；需要时请自己设置 " +
         name + "=" + (secret ? api::MaskKey(value) : value);
}

// A variable without a label of its own falls through to a general one that carries its name.
std::string antigravityLabel(const std::string& name) {
  if (name == "AGY_LLM_GATEWAY_URL") return "Antigravity 网关地址（用户环境变量）";
  if (name == "AGY_LLM_GATEWAY_API_KEY") return "Antigravity API Key（用户环境变量）";
  return "Antigravity 环境变量 " + name;
}

}  // namespace

// The variables file is rewritten when it cannot be merged, but the settings file is skipped,
// because it may hold the user's own servers and other settings.
core::Status planGemini(const Env& env, const gen::GeminiOutput& gemini, Changes& out) {
  auto dotenv = [&](std::string_view text) -> core::Result<merge::NotedText> {
    return merge::MergeDotenv(text, gemini.Env);
  };
  // The fresh text is the same merge applied to empty text, so a created file and a merged one get
  // their entries from one place.
  auto envFile =
      planMergeOrRewrite(newChange(env.GeminiEnvPath(), "Gemini CLI 配置（地址、Key、默认模型）", "gemini"),
                         merge::MergeDotenv("", gemini.Env).text, dotenv, noteParse);
  if (auto ok = append(std::move(envFile), out); !ok) return ok;

  auto settings = planMergeOrSkip(
      newChange(env.GeminiSettingsPath(), "Gemini CLI 设置（登录方式选 API Key）", "gemini"),
      [](std::string_view text) -> core::Result<ChangedMerge> {
        auto merged = merge::MergeGeminiSettings(text);
        if (!merged) return core::Fail(merged.error());
        return ChangedMerge{std::move(*merged), std::nullopt};
      },
      SkipNotes{geminiSkipNote("文件编码无法识别"), geminiSkipNote("文件无法按 JSON 解析（可能写了注释）")});
  return append(std::move(settings), out);
}

core::Status planPi(const Env& env, const gen::PiOutput& pi, Changes& out) {
  const auto& p = pi.Provider;
  auto models = [&](std::string_view text) {
    return merge::MergePiModels(text, p.Name, p.BaseURL, p.API, p.APIKey, p.Models);
  };
  // The fresh models file comes first: without it there is nothing to write.
  auto fresh = models("");
  // Checked before the present file is read, so a failure here ends planning with nothing appended
  // for pi.
  if (!fresh) return core::Fail(fresh.error());
  auto modelsFile = planMergeOrRewrite(newChange(env.PiModelsPath(), "pi 模型配置（quelto 供应商）", "pi"),
                                       fresh->text, models, noteParse);
  if (auto ok = append(std::move(modelsFile), out); !ok) return ok;

  auto settings = planMergeOrSkip(
      newChange(env.PiSettingsPath(), "pi 设置（默认模型）", "pi"),
      [&](std::string_view text) -> core::Result<ChangedMerge> {
        auto merged = merge::MergePiSettings(text, pi.Model);
        if (!merged) return core::Fail(merged.error());
        // The merged result is filled in even when another provider is set. planMergeOrSkip looks
        // at declineNote before the result, so the result is then dropped and the file stays as it
        // is.
        ChangedMerge m{std::move(merged->result), std::nullopt};
        if (!merged->otherProvider.empty()) {
          m.declineNote = "pi 里已经设置了别的默认模型，没有改动；" + std::string(kPiModelHint) +
                          "（现在的默认供应商是 " + merged->otherProvider + "）";
        }
        return m;
      },
      SkipNotes{"文件编码无法识别，没有改动；" + std::string(kPiModelHint),
                "文件无法按 JSON 解析，没有改动；" + std::string(kPiModelHint)});
  return append(std::move(settings), out);
}

// Plans one change per variable. Its present value comes from the user store, or without one from
// the process environment, which can show that a value is already right but gives no way to write
// it.
core::Status planAntigravity(const Env& env, const gen::AntigravityOutput& antigravity, Changes& out) {
  for (const auto& kv : antigravity.Env) {
    FileChange change;
    change.Kind = ChangeKind::Env;
    change.EnvName = kv.Key;
    change.Path = EnvDisplayPath(kv.Key);
    change.Label = antigravityLabel(kv.Key);
    change.Client = "antigravity";
    if (env.UserEnv) {
      auto present = env.UserEnv->Get(kv.Key);
      // A failed read must not pass for a missing variable: that would plan a create and leave the
      // old value out of Before.
      if (!present)
        return core::Fail(core::Error::Wrap("读取用户环境变量 " + kv.Key + " 失败：", present.error()));
      change.Existed = present->present;
      change.Before = present->present ? present->value : std::string();
      change.EnvExpandable = present->present && present->expandable;
    } else if (env.Getenv) {
      // Blanks around the value are ignored, so "  X " counts as X. An empty or blank value counts
      // as not set.
      change.Before = std::string(core::TrimSpace(env.Getenv(kv.Key)));
      change.Existed = !change.Before.empty();
    }
    change.After = kv.Value;
    // Tested before the missing store, so that a variable already holding the right value is
    // unchanged rather than skipped. After has to be set by then; the skip branch clears it again.
    if (change.Existed && change.Before == change.After) {
      change.Mode = Mode::Unchanged;
    } else if (!env.UserEnv) {
      change.Mode = Mode::Skip;
      change.After.clear();
      change.Notes.push_back(noStoreNote(kv.Key, kv.Value));
    } else {
      change.Mode = change.Existed ? Mode::Replace : Mode::Create;
    }
    // Added whatever the mode is, and after the skip note. Without a store the address can
    // therefore carry two notes, the skip note first.
    if (kv.Key == "AGY_LLM_GATEWAY_URL") {
      change.Notes.emplace_back(
          "使用根地址（不带 /v1），终端版 agy 与桌面端 Antigravity 均可自动解锁 /effort 思考强度");
    }
    out.push_back(std::move(change));
  }
  return {};
}

}  // namespace apply
