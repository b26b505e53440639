/*
 * Exercises the command line from the mode switch to files on disk. FakeRun turns its fields into
 * a System, calls Run and gathers the output, so a test sets the fields, passes arguments and
 * compares exit code, text and files. Tests that expect files to appear or vanish work in a
 * temporary folder. Many expected texts are compared in full, so a change of wording in a message
 * or in the help has to be repeated here.
 */
#include "cli/run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "api/key_text.hpp"
#include "apply/apply.hpp"
#include "cli/options.hpp"
#include "cli/usage.hpp"
#include "core/settings.hpp"
#include "platform/paths.hpp"
#include "testsupport/temp_dir.hpp"

namespace cli {
namespace {

TEST(IsCLI, TheFirstOfTheFiveNamesDecides) {
  struct Case {
    std::vector<std::string> args;
    bool want;
  };
  // IsCLI does not know which options take a value, so {"--key", "--apply"} selects the command
  // line although ParseOptions would read "--apply" as the key. The first of the five names ends
  // the search even without a hyphen: in {"restore", "--apply"} the bare word decides and the
  // answer is false, whereas "x" is no such name and is passed over. In "--key=--apply" only the
  // part before "=" is compared.
  const Case cases[] = {
      {{}, false},
      {{"help"}, false},
      {{"-h"}, true},
      {{"--help"}, true},
      {{"-h=x"}, true},
      {{"--offline", "--key", "sk-abc"}, false},
      {{"--key=--apply"}, false},
      {{"--key", "apply"}, false},
      {{"--key", "--apply"}, true},
      {{"x", "--apply"}, true},
      {{"restore", "--apply"}, false},
      {{"---restore"}, true},
      {{"--dry-run=false"}, true},
      {{"--Apply"}, false},
      {{"--applyx"}, false},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(IsCLI(c.args), c.want) << shown;
  }
}

// A run against a fake system; records output and how often the system
// environment was asked for.
struct FakeRun {
  std::map<std::string, std::string> vars;
  // Makes the system environment fail, which Run may only report when no --home is given.
  bool envFails = false;
  // Names a folder that should not exist, so a restore finds no backup there.
  std::string home = "/nonexistent-home";
  Detection detection;
  std::string cwd = "/nonexistent-cwd";
  std::string output;
  int envCalls = 0;

  int operator()(const std::vector<std::string>& args) {
    // The System is built anew on each call and its callbacks capture this object, so a copied
    // FakeRun works on its own fields and not on those of the original.
    System sys;
    sys.systemEnv = [this]() -> core::Result<apply::Env> {
      ++envCalls;
      if (envFails) return core::Fail("boom");
      apply::Env e;
      e.Home = home;
      return e;
    };
    sys.getenv = [this](const std::string& name) {
      // A lookup with find leaves the map unchanged, and an unset variable reads as empty, as
      // System::getenv requires.
      auto it = vars.find(name);
      return it == vars.end() ? std::string() : it->second;
    };
    // Identification may only reach loopback: a port nobody listens on.
    sys.lines = [] {
      // Starts from the default lines and replaces only the two addresses.
      setup::Lines lines = setup::DefaultLines();
      lines.Default.BaseURL = "http://127.0.0.1:1/v1";
      lines.CN.BaseURL = "http://127.0.0.1:1/v1";
      return lines;
    };
    sys.currentDir = [this]() -> core::Result<std::string> { return cwd; };
    sys.detection = detection;
    // Output is appended, so a second call on the same object would add to the text of the first.
    return Run(
        args, [this](std::string_view s) { output += s; }, sys);
  }
};

// An offline run without a platform stops right after the key check.
const char kKeyAccepted[] = "离线模式请提供 --platform（openai、anthropic 或 gemini）和 --base\n";

TEST(Run, ChecksInOrderWithTheirExitCodes) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool envFails;
    // The values are std::string because one row holds a NUL. Its length of 6 is passed
    // explicitly, since conversion from the bare literal would stop after "sk-a".
    std::map<std::string, std::string> vars;
    int code;
    std::string output;
  };
  // Several rows break more than one rule to show which check comes first. Help wins over a bad
  // --line. A bad --line or an empty --home is reported with code 2 although the environment would
  // fail as well, so both are checked before it is asked for. An unknown home comes before the key
  // and gives code 1. A key of only quotes and blanks counts as missing after normalizing. In
  // "sk-a\r\n..." four characters precede the line break, hence the fifth in the message.
  const Case cases[] = {
      {"help", {"--help", "--line", "CN"}, false, {}, 0, HelpText()},
      {"parse error, then usage", {"--apply", "--nope"}, false, {}, 2, "未知选项 --nope\n" + HelpText()},
      {"line is case-sensitive", {"--apply", "--line", "CN"}, true, {}, 2, "--line 只能是 default 或 cn\n"},
      {"home unknown", {"--apply", "--key", "sk-a"}, true, {}, 1, "无法确定用户目录： boom\n"},
      {"home unknown but --home given", {"--apply", "--home", "/h"}, true, {}, 2, "缺少 --key\n"},
      {"empty --home is not the real home", {"--restore", "--home", ""}, false, {}, 2, "--home 不能为空\n"},
      {"empty --home= is not the real home", {"--apply", "--home="}, true, {}, 2, "--home 不能为空\n"},
      {"missing key", {"--dry-run"}, false, {}, 2, "缺少 --key\n"},
      {"key of quotes and blanks", {"--apply", "--key", " \"' '\" "}, false, {}, 2, "缺少 --key\n"},
      {"explicit empty key beats QUELTO_KEY",
       {"--apply", "--key="},
       false,
       {{"QUELTO_KEY", "sk-env"}},
       2,
       "缺少 --key\n"},
      {"key from QUELTO_KEY",
       {"--dry-run", "--offline"},
       false,
       {{"QUELTO_KEY", " sk-env "}},
       2,
       kKeyAccepted},
      {"key given", {"--dry-run", "--offline", "--key", "sk-a"}, false, {}, 2, kKeyAccepted},
      {"key with a line break inside",
       {"--dry-run", "--offline", "--key", "sk-a\r\nX-Injected: yes"},
       false,
       {},
       2,
       "Key 的第 5 个字符是控制字符（U+000D），Key 里不会有它。请到网站「API 密钥」页面重新复制完整的 "
       "Key。\n"},
      {"key from QUELTO_KEY with a NUL inside",
       {"--apply"},
       false,
       {{"QUELTO_KEY", std::string("sk-a\0b", 6)}},
       2,
       "Key 的第 5 个字符是控制字符（U+0000），Key 里不会有它。请到网站「API 密钥」页面重新复制完整的 "
       "Key。\n"},
      {"restore needs no key and beats apply",
       {"--restore", "--apply"},
       false,
       {},
       1,
       "没有可以恢复的备份\n"},
  };
  for (const auto& c : cases) {
    // Each row starts with empty output, which the exact comparison below relies on.
    FakeRun run;
    run.envFails = c.envFails;
    run.vars = c.vars;
    EXPECT_EQ(run(c.args), c.code) << c.name;
    EXPECT_EQ(run.output, c.output) << c.name;
  }
}

TEST(Run, ARelativeHomeIsReadAgainstTheStartFolder) {
  testsupport::TempDir cwd;
  apply::Env home;
  // The absolute path that "--home rel" must resolve to, given the fake current folder.
  home.Home = platform::JoinPath({cwd.Str(), "rel"});
  apply::FileChange c;
  c.Path = platform::JoinPath({home.Home, "a.json"});
  c.Label = "a";
  c.Mode = apply::Mode::Create;
  c.After = "x";
  // Really writes the file and its backup record, so that the restore below has something to undo.
  // Since the change created the file, undoing it means deleting it.
  ASSERT_TRUE(apply::Apply(home, {c}, "0.1.7", std::chrono::system_clock::now()).has_value());

  FakeRun run;
  // Only the fake's folder is set, not that of the process, so the restore succeeds only if Run
  // resolves the path through System::currentDir.
  run.cwd = cwd.Str();
  EXPECT_EQ(run({"--restore", "--home", "rel"}), 0) << run.output;
  EXPECT_NE(run.output.find("  已删除（本程序新建的）  " + c.Path + "\n"), std::string::npos) << run.output;
  EXPECT_FALSE(cwd.Exists("rel/a.json"));
}

// Both ways of printing the help are covered, on request and after a parse error.
TEST(Run, HelpNeverShowsTheKeyFromTheEnvironment) {
  FakeRun run;
  run.vars["QUELTO_KEY"] = "sk-secret-from-environment";
  EXPECT_EQ(run({"-h"}), 0);
  EXPECT_EQ(run.output.find("secret"), std::string::npos);
  // Shows that the option list was printed, so the search above did not pass on empty output.
  EXPECT_NE(run.output.find("  --key"), std::string::npos);

  FakeRun failing;
  failing.vars["QUELTO_KEY"] = "sk-secret-from-environment";
  EXPECT_EQ(failing({"--apply", "--bad"}), 2);
  EXPECT_EQ(failing.output.find("secret"), std::string::npos);
}

// A parse error echoes an argument; whichever argument holds the key, the
// printed line shows it masked.
TEST(Run, ParseErrorsNeverEchoTheKey) {
  const std::string key = "sk-parse-9876543210abcdef";
  // The first six and last four characters of the key above, with six asterisks between them.
  const std::string masked = "sk-par******cdef";
  const std::string odd = "sk-\"é密<&>\t0123456789";  // not key-shaped: known by its option only
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> vars;
    std::string line;
  };
  // Run masks the environment's key first and then each text that KeyTexts finds in the arguments.
  // The rows place the key in a malformed option, in a boolean's value, inside quotes, and in an
  // argument other than the one that names it. In the last row "-=" says nothing about a key; its
  // text is masked because "--key" came with the same value earlier. For the odd key the expected
  // mask is computed with api::MaskKey.
  const Case cases[] = {
      {"three hyphens", {"--apply", "---key=" + key}, {}, "选项格式错误 ---key=" + masked},
      {"three hyphens, odd key",
       {"--apply", "---key=" + odd},
       {},
       "选项格式错误 ---key=" + api::MaskKey(odd)},
      {"key as a boolean's value",
       {"--apply", "--show-key=" + key},
       {},
       "选项 --show-key 的值只能是 true 或 false，收到 \"" + masked + "\""},
      {"quoted key as a boolean's value",
       {"--apply", "--offline='" + key + "'"},
       {},
       "选项 --offline 的值只能是 true 或 false，收到 \"'" + masked + "'\""},
      {"key from the environment",
       {"--apply", "--dry-run=" + key},
       {{"QUELTO_KEY", key}},
       "选项 --dry-run 的值只能是 true 或 false，收到 \"" + masked + "\""},
      {"key in the next argument",
       {"--key", odd, "--apply", "-=" + odd},
       {},
       "选项格式错误 -=" + api::MaskKey(odd)},
  };
  for (const auto& c : cases) {
    FakeRun run;
    run.vars = c.vars;
    EXPECT_EQ(run(c.args), 2) << c.name;
    // The full help follows the error line, so this also compares everything printed after it.
    EXPECT_EQ(run.output, c.line + "\n" + HelpText()) << c.name;
  }
}

TEST(Run, WithATemporaryHomeWritesNothing) {
  testsupport::TempDir home;
  // None of these runs gets as far as writing: the first two have a key but must identify it at an
  // address where nothing listens, the third finds no backup, and the last has no key.
  const std::vector<std::vector<std::string>> runs = {
      {"--dry-run", "--home", home.Str(), "--key", "sk-abcdefghijklmnopqrstu"},
      {"--apply", "--home", home.Str(), "--key", "sk-abcdefghijklmnopqrstu"},
      {"--restore", "--home", home.Str()},
      {"--apply", "--home", home.Str()},
  };
  for (const auto& args : runs) {
    FakeRun run;
    // The exit code is ignored, as only the state of the folder counts here.
    run(args);
  }
  // An empty folder also rules out leftovers such as a backup or a manifest. The runs share the
  // folder, so a file from any of them would be seen.
  EXPECT_TRUE(std::filesystem::is_empty(home.Path()));
}

// Without --apply nothing is written, whatever --dry-run says; with it the
// plan is written, wherever --dry-run stands.
TEST(Run, DryRunIsTheDefaultAndApplyWins) {
  struct Case {
    std::vector<std::string> args;
    int code;
    bool written;
  };
  // Even "--dry-run=false" does not write, because only --apply does. The last row fails while
  // parsing "maybe", so it ends with code 2 before anything is planned.
  const Case cases[] = {
      {{"--dry-run"}, 0, false},
      {{"--dry-run=false"}, 0, false},
      {{"--dry-run", "--apply"}, 0, true},
      {{"--apply", "--dry-run"}, 0, true},
      {{"--apply", "--dry-run=true"}, 0, true},
      {{"--dry-run=maybe", "--apply"}, 2, false},
  };
  for (const auto& c : cases) {
    // A new home for each row, so a file written for one cannot be taken for the result of
    // another.
    testsupport::TempDir home;
    std::vector<std::string> args = c.args;
    // Gives an offline run all it needs for this platform, so it reaches the plan without a
    // request. The list ends with --home, whose value is added after the loop.
    for (const char* a : {"--offline", "--platform", "anthropic", "--base", "https://relay.example/v1",
                          "--key", "sk-abcdefghijklmnopqrstu", "--home"})
      args.emplace_back(a);
    args.push_back(home.Str());
    FakeRun run;
    EXPECT_EQ(run(args), c.code) << c.args[0] << "\n" << run.output;
    // This one file stands for the whole plan: it exists exactly when the plan was written.
    EXPECT_EQ(home.Exists(".claude/settings.json"), c.written) << c.args[0] << "\n" << run.output;
  }
}

// A run on the real home reminds of the variables that would override the
// plan and of a Codex too old for the catalog, from what the system's
// detection reports; a run with --home asks the detection nothing.
TEST(Run, TheRealHomeGetsTheDetectionsReminders) {
  const std::string codexKey = "sk-codex-variable-value-0123456789";
  testsupport::TempDir dir;
  const std::string catalog = platform::JoinPath({dir.Str(), "codex-models.json"});
  // The catalog asks for at least 0.60.0 while the fake client below reports 0.50.0, which sets
  // off the version warning.
  dir.Write("codex-models.json",
            R"({"models":[{"slug":"gpt-5.1-codex","minimal_client_version":"0.60.0"}]})");
  const std::vector<std::string> args = {"--offline",
                                         "--platform",
                                         "openai",
                                         "--catalog",
                                         catalog,
                                         "--base",
                                         "https://relay.example/v1",
                                         "--key",
                                         "sk-abcdefghijklmnopqrstu"};

  // Counts the calls of both detection callbacks together.
  int asked = 0;
  FakeRun run;
  // Set as the system's home and not through --home, so the run treats this folder as the real
  // one.
  run.home = platform::JoinPath({dir.Str(), "home"});
  run.detection.conflicts = [&](const apply::Env& env) {
    ++asked;
    detect::Env d;
    d.Home = env.Home;
    // This lambda is still called after the callback has returned; it refers only to codexKey,
    // which lives until the end of the test.
    d.Getenv = [&](const std::string& name) {
      if (name == "CODEX_API_KEY") return codexKey;
      // Set so that the later check has something to find if variables of an unplanned client were
      // reported.
      return name == "GEMINI_MODEL" ? std::string("gemini-other") : std::string();
    };
    return d;
  };
  run.detection.clients = [&](const apply::Env&) {
    ++asked;
    detect::ClientInfo codex;
    codex.ID = "codex";
    codex.Installed = true;
    codex.Executable = "/usr/bin/codex";
    codex.Version = "codex-cli 0.50.0";
    return std::vector<detect::ClientInfo>{codex};
  };
  // Copied before the first run, so its output starts empty; the copied callbacks still count in
  // the same variable.
  FakeRun withHome = run;

  EXPECT_EQ(run(args), 0) << run.output;
  // One call for the conflicts and one for the clients, which are looked up because the plan has a
  // Codex catalog.
  EXPECT_EQ(asked, 2);
  for (const std::string line : {
           "环境变量冲突： CODEX_API_KEY（当前程序的环境变量）\n",
           "  注意： 环境变量里设置了 CODEX_API_KEY，codex exec 会用它代替这里的 "
           "Key；请删除这个环境变量后重新打开终端\n",
       })
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  EXPECT_NE(run.output.find("\n提醒： 当前本机 Codex 命令行版本为 codex-cli 0.50.0，低于 0.60.0"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("\n升级命令： npm install -g @openai/codex@latest\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find(codexKey), std::string::npos) << run.output;
  // Gemini CLI is not planned: its variables are not its business.
  EXPECT_EQ(run.output.find("GEMINI_MODEL"), std::string::npos) << run.output;
  // The search for the whole value would miss a shortened one, so its first twelve characters must
  // be absent too.
  EXPECT_EQ(run.output.find(codexKey.substr(0, 12)), std::string::npos) << run.output;

  std::vector<std::string> homeArgs = args;
  // Names the same folder as before, so the option itself is the only difference between the two
  // runs.
  homeArgs.insert(homeArgs.end(), {"--home", run.home});
  EXPECT_EQ(withHome(homeArgs), 0) << withHome.output;
  // Still the two calls of the first run, so this one asked for nothing.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(withHome.output.find("环境变量冲突"), std::string::npos) << withHome.output;
}

TEST(Usage, TextLineByLine) {
  // Taken from the settings, so the expected examples follow a change of the default address.
  const std::string url = core::GetSettings().defaultBaseURL;
  const std::string want =
      "quelto 配置助手 命令行模式\n"
      "\n"
      "  默认 --dry-run：只打印将写入的文件内容，不改任何文件。\n"
      "\n"
      "  quelto-setup --key sk-xxx [--line default|cn] [--home <目录>]\n"
      "  quelto-setup --offline --platform openai --base " +
      url +
      " --catalog codex-models.json --key sk-xxx --home /tmp/h\n"
      "  quelto-setup --offline --platform gemini --clients gemini,codex,pi --model gemini-4-neon --base " +
      url +
      " --catalog codex-models.json --key sk-xxx --home /tmp/h\n"
      "  quelto-setup --apply --key sk-xxx              实际写入（先备份）\n"
      "  quelto-setup --restore [--home <目录>]          按最近一次备份恢复\n"
      "\n"
      "参数：\n";
  EXPECT_EQ(UsageText(), want);
}

TEST(Usage, OptionListAlphabeticalWithKindsAndDefaults) {
  // The names are padded so that the kinds line up after the longest, "--onboarding". That is also
  // the only switch whose default is spelled out.
  const std::string want =
      "  --apply       开关\n"
      "      实际写入（先备份）\n"
      "  --base        文本\n"
      "      离线模式的接入地址（联网时用 --line 选线路，忽略 --base）\n"
      "  --catalog     文本\n"
      "      离线时使用的 codex-models.json 文件\n"
      "  --clients     文本\n"
      "      要配的客户端（逗号分隔）：Claude 分组 claude、desktop（默认 claude）；Gemini 分组 "
      "gemini、antigravity、codex、pi（默认 gemini）；GPT 分组固定 codex\n"
      "  --dry-run     开关\n"
      "      只打印将写入的内容，不改文件（默认）\n"
      "  --home        文本\n"
      "      用户目录（默认当前用户；测试时指向临时目录）\n"
      "  --key         文本\n"
      "      API Key（也可用环境变量 QUELTO_KEY）\n"
      "  --line        文本\n"
      "      联网模式的接入线路：default（默认线路）或 "
      "cn（国内专线）；不给时默认线路能用就用默认线路，否则用专线\n"
      "  --model       文本\n"
      "      Gemini 分组的默认模型（Gemini CLI、pi、Codex 共用）；联网时不给就按规则从这个 Key "
      "可用的模型里选，离线时必须给\n"
      "  --offline     开关\n"
      "      不联网（需同时给 --platform、--base；Codex 需 --catalog）\n"
      "  --onboarding  开关，默认 true\n"
      "      Claude Code：写 hasCompletedOnboarding，跳过首次引导\n"
      "  --platform    文本\n"
      "      离线模式的分组平台：openai（配 Codex）、anthropic（配 Claude Code / 桌面版）或 gemini（配 "
      "Gemini "
      "CLI）\n"
      "  --restore     开关\n"
      "      按最近一次备份恢复原配置\n"
      "  --show-key    开关\n"
      "      dry-run 输出里显示完整 Key（默认打码）\n";
  EXPECT_EQ(OptionList(), want);
}

// OptionTable keeps the order of declaration while OptionList sorts by name, so a new option has
// to be added to both expected texts, usually in different places.
TEST(Usage, OptionTableInDeclarationOrder) {
  std::string names;
  for (const auto& o : OptionTable()) names += std::string(o.name) + " ";
  EXPECT_EQ(names,
            "dry-run apply restore home key platform model base line catalog offline clients onboarding "
            "show-key ");
}

}  // namespace
}  // namespace cli
