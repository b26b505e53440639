#include "cli/options.hpp"

#include <algorithm>
#include <optional>

#include "api/key_text.hpp"
#include "core/text.hpp"

namespace cli {

namespace {

constexpr std::string_view kKindBoolean = "开关";
constexpr std::string_view kKindText = "文本";

// The match is exact and case-sensitive, so "Apply" is unknown. The pointer refers to the static
// table and stays valid after the call.
const OptionSpec* findOption(std::string_view name) {
  for (const OptionSpec& o : OptionTable()) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

bool isBoolean(const OptionSpec& o) {
  return !std::holds_alternative<std::string Options::*>(o.field);
}

// The spellings a boolean value may take after "=".
std::optional<bool> parseBool(std::string_view v) {
  // Any other text, the empty one included, gives no value, so "--apply=" is an error and not a
  // plain switch-on.
  for (std::string_view t : {"1", "t", "T", "true", "TRUE", "True"}) {
    if (v == t) return true;
  }
  for (std::string_view f : {"0", "f", "F", "false", "FALSE", "False"}) {
    if (v == f) return false;
  }
  return std::nullopt;
}

// Starts from a fresh result, so options parsed before the error are dropped.
ParseResult fail(std::string message) {
  ParseResult r;
  r.status = ParseResult::Status::Error;
  r.error = std::move(message);
  return r;
}

}  // namespace

const std::vector<OptionSpec>& OptionTable() {
  static const std::vector<OptionSpec> table = {
      // A run without --apply is a dry run whatever --dry-run says.
      {"dry-run", NoTarget{}, "只打印将写入的内容，不改文件（默认）"},
      {"apply", &Options::apply, "实际写入（先备份）"},
      {"restore", &Options::restore, "按最近一次备份恢复原配置"},
      {"home", &Options::home, "用户目录（默认当前用户；测试时指向临时目录）"},
      {"key", &Options::key, "API Key（也可用环境变量 QUELTO_KEY）"},
      {"platform", &Options::platform,
       "离线模式的分组平台：openai（配 Codex）、anthropic（配 Claude Code / 桌面版）或 gemini（配 Gemini "
       "CLI）"},
      {"model", &Options::model,
       "Gemini 分组的默认模型（Gemini CLI、pi、Codex 共用）；联网时不给就按规则从这个 Key "
       "可用的模型里选，离线时必须给"},
      {"base", &Options::base, "离线模式的接入地址（联网时用 --line 选线路，忽略 --base）"},
      {"line", &Options::line,
       "联网模式的接入线路：default（默认线路）或 "
       "cn（国内专线）；不给时默认线路能用就用默认线路，否则用专线"},
      {"catalog", &Options::catalog, "离线时使用的 codex-models.json 文件"},
      {"offline", &Options::offline, "不联网（需同时给 --platform、--base；Codex 需 --catalog）"},
      {"clients", &Options::clients,
       "要配的客户端（逗号分隔）：Claude 分组 claude、desktop（默认 claude）；Gemini 分组 "
       "gemini、antigravity、codex、pi（默认 gemini）；GPT 分组固定 codex"},
      {"onboarding", &Options::onboarding, "Claude Code：写 hasCompletedOnboarding，跳过首次引导"},
      {"show-key", &Options::showKey, "dry-run 输出里显示完整 Key（默认打码）"},
  };
  return table;
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') break;  // the first non-option ends the options
    size_t hyphens = arg[1] == '-' ? 2 : 1;
    if (arg == "--") break;
    std::string_view body = arg.substr(hyphens);
    if (body.empty() || body[0] == '-' || body[0] == '=') return fail("选项格式错误 " + std::string(arg));

    size_t eq = body.find('=');
    std::string_view name = body.substr(0, eq);
    bool hasValue = eq != std::string_view::npos;
    std::string_view value = hasValue ? body.substr(eq + 1) : std::string_view();
    std::string shown = std::string(arg.substr(0, hyphens)) + std::string(name);

    const OptionSpec* spec = findOption(name);
    if (spec == nullptr) {
      if (name == "h" || name == "help") {
        r.status = ParseResult::Status::Help;
        return r;
      }
      return fail("未知选项 " + shown);
    }
    if (isBoolean(*spec)) {
      bool on = true;
      if (hasValue) {
        auto parsed = parseBool(value);
        if (!parsed)
          return fail("选项 " + shown + " 的值只能是 true 或 false，收到 \"" + std::string(value) + "\"");
        on = *parsed;
      }
      if (const auto* field = std::get_if<bool Options::*>(&spec->field)) r.options.*(*field) = on;
      continue;
    }
    if (!hasValue) {
      if (i + 1 >= args.size()) return fail("选项 " + shown + " 缺少值");
      value = args[++i];
    }
    r.options.*std::get<std::string Options::*>(spec->field) = std::string(value);
    if (name == "key") r.options.keyGiven = true;
    if (name == "home") r.options.homeGiven = true;
  }
  return r;
}

// Unlike ParseOptions, this goes through all arguments, also those after "--" or a non-option. The
// result can hold the same text more than once.
std::vector<std::string> KeyTexts(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  // The key as the run would use it comes first, so that it is masked the
  // same way wherever it shows; the text as written follows.
  auto add = [&](std::string_view text) {
    if (std::string normal = api::NormalizeKey(text); normal != text) out.push_back(std::move(normal));
    out.emplace_back(text);
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // An argument of hyphens only makes the search return npos; the min turns that into the size,
    // giving an empty body where substr would otherwise throw.
    std::string_view body = arg.substr(std::min(arg.find_first_not_of('-'), arg.size()));
    size_t eq = body.find('=');
    std::string_view name = body.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : body.substr(eq + 1);
    // The size comparison requires at least one leading hyphen, so a bare word "key" does not
    // count as the option.
    if (name == "key" && body.size() < arg.size()) {
      if (eq != std::string_view::npos) {
        add(value);
      } else if (i + 1 < args.size()) {
        add(args[i + 1]);
      }
    }
    // Three views of one argument, so a key is found when it stands alone, behind hyphens or after
    // "=".
    for (std::string_view text : {arg, body, value}) {
      if (api::LooksLikeKey(api::NormalizeKey(text))) add(text);
    }
  }
  return out;
}

std::string OptionList() {
  std::vector<const OptionSpec*> sorted;
  for (const OptionSpec& o : OptionTable()) sorted.push_back(&o);
  std::sort(sorted.begin(), sorted.end(),
            [](const OptionSpec* a, const OptionSpec* b) { return a->name < b->name; });
  size_t width = 0;
  for (const OptionSpec* o : sorted) width = std::max(width, o->name.size());

  const Options defaults;
  std::string out;
  for (const OptionSpec* o : sorted) {
    std::string head = "  --" + std::string(o->name);
    head.append(width - o->name.size() + 2, ' ');
    if (isBoolean(*o)) {
      head += kKindBoolean;
      const auto* field = std::get_if<bool Options::*>(&o->field);
      if (field && defaults.*(*field)) head += "，默认 true";
    } else {
      head += kKindText;
      const std::string& d = defaults.*std::get<std::string Options::*>(o->field);
      if (!d.empty()) head += "，默认 \"" + d + "\"";
    }
    out += head + "\n      " + std::string(o->help) + "\n";
  }
  return out;
}

}  // namespace cli
