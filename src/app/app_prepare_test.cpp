#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "app/app_fixture_test.hpp"
#include "app/names.hpp"

namespace app {
namespace {

using ::testing::ElementsAre;
using testing::Fixture;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::kKey;
using ::testing::Not;
using ::testing::StartsWith;
using testing::stepOutline;

// The path matters as well as the name, since the log step of a blocked write quotes it.
const platform::Process kDesktopProcess{
    "claude.exe", "C:\\Users\\u\\AppData\\Local\\AnthropicClaude\\app-1.0.0\\claude.exe"};
const platform::Process kCodexAppProcess{
    "Codex.exe", "C:\\Program Files\\WindowsApps\\OpenAI.Codex_26.1.2_x64\\app\\Codex.exe"};

// An anthropic key without client restrictions: both Claude clients.
void anthropicBoth(Fixture& f) {
  // Both lines offer the same model, so a test can plan for either of them. The function also
  // starts the relay, so callers use it in place of f.Start().
  f.relay.Set("default", fakerelay::Endpoint::Models, fakerelay::Models({"claude-sonnet-4-5"}));
  f.relay.Set("cn", fakerelay::Endpoint::Models, fakerelay::Models({"claude-sonnet-4-5"}));
  fakerelay::UsageSpec u;
  u.remaining = 3;
  u.platform = "anthropic";
  f.relay.Set("default", fakerelay::Endpoint::Usage, fakerelay::Usage(u));
  f.Start();
}

// Keeps the order of the changes, because the result is compared element by element with the list
// of written files.
std::vector<std::string> paths(const PrepareView& v) {
  std::vector<std::string> out;
  for (const auto& c : v.changes) out.push_back(c.path);
  return out;
}

TEST(AppPrepare, RefusesWithoutIdentityOrHome) {
  Fixture f;
  f.homeUnknown = true;
  f.Start("openai");
  // The identity is checked before the home: both are missing here, and the error names the
  // identity. Identify itself works without a home, as the next line shows.
  EXPECT_EQ(f.A().Prepare({"codex"}, "default", "").error, "请先完成识别");
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  PrepareView v = f.A().Prepare({"codex"}, "default", "");
  EXPECT_FALSE(v.ok);
  EXPECT_EQ(v.error, "无法确定用户目录：没有 HOME");
  EXPECT_THAT(v.changes, IsEmpty());
  EXPECT_EQ(f.A().Restore().error, "无法确定用户目录：没有 HOME")
      << "no restoring relative to the working folder";
}

TEST(AppPrepare, ACodexKeyInTheEnvironmentIsNamedOnStepFour) {
  Fixture f;
  f.sys.vars["CODEX_API_KEY"] = "sk-shell-key-0000000000";
  f.Start("openai");
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  PrepareView v = f.A().Prepare({"codex"}, "default", "");
  ASSERT_TRUE(v.ok) << v.error;
  EXPECT_THAT(v.envConflicts, ElementsAre("CODEX_API_KEY"));
  EXPECT_THAT(v.envWarning, HasSubstr("CODEX_API_KEY，codex exec 会用它代替本程序写入 auth.json 的 Key"));
  std::vector<std::string> authNotes;
  for (const auto& c : v.changes) {
    if (c.path.ends_with("auth.json")) authNotes = c.notes;
  }
  EXPECT_THAT(authNotes, ElementsAre(HasSubstr("环境变量里设置了 CODEX_API_KEY")));
  const std::string report = f.A().Diagnostics();
  EXPECT_THAT(report, HasSubstr("检查环境变量：失败 [ENV_CONFLICT] - 会让 Codex 不用写入的 Key："
                                "CODEX_API_KEY（当前程序的环境变量）\n"));
  EXPECT_THAT(report, HasSubstr("  环境变量冲突（Codex 会用它代替 auth.json 的 Key）："
                                "CODEX_API_KEY（当前程序的环境变量）\n"));
  EXPECT_THAT(report, Not(HasSubstr("Gemini"))) << "only Codex's variables were checked";
  EXPECT_EQ(report.find("sk-shell-key"), std::string::npos) << "named, never shown";
}

// Plans for cn although default is the preselected line, so the line passed to Prepare has to be
// the one that counts.
TEST(AppPrepare, OpenAIPlanFieldByField) {
  Fixture f;
  f.Start("openai");
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  PrepareView v = f.A().Prepare({"codex"}, "cn", "");
  ASSERT_TRUE(v.ok) << v.error;
  EXPECT_EQ(v.error, "");
  EXPECT_EQ(v.backupRoot, (f.sys.home.Path() / ".quelto-setup" / "backups").string());
  EXPECT_EQ(v.model, "") << "not a gemini key";
  EXPECT_THAT(v.envConflicts, IsEmpty());
  // The home is empty, so all three rows are creations.
  ASSERT_EQ(v.changes.size(), 3u);
  for (const auto& c : v.changes) {
    EXPECT_EQ(c.client, "codex");
    EXPECT_EQ(c.mode, "create");
    EXPECT_EQ(c.modeText, "新建");
    EXPECT_NE(c.label, "");
    EXPECT_THAT(c.path, StartsWith(f.sys.home.Str()));
  }
  auto steps = f.A().Steps();
  // Steps 0 to 2 come from Identify, two probes and its result, so Prepare's own steps begin at
  // index 3.
  ASSERT_GE(steps.size(), 5u);
  EXPECT_EQ(steps[3].Name, "选择线路");
  EXPECT_THAT(steps[3].Detail, StartsWith("国内专线 " + f.relay.BaseURL("cn") + "，"));
  EXPECT_EQ(steps[4].Name, "选择客户端");
  EXPECT_EQ(steps[4].Detail, "Codex");
}

TEST(AppPrepare, FailureMasksTheKeyTheServiceEchoed) {
  Fixture f;
  f.Start("echo-key-catalog");
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  PrepareView v = f.A().Prepare({"codex"}, "default", "");
  EXPECT_FALSE(v.ok);
  // The masked form keeps the first six and the last four characters of the key with six stars
  // between: "sk-dem", "******", "cdef". The user can still tell which key is meant.
  EXPECT_THAT(v.error, HasSubstr("sk-dem******cdef"));
  EXPECT_EQ(v.error.find(kKey), std::string::npos) << v.error;
  auto steps = f.A().Steps();
  EXPECT_EQ(stepOutline(steps).back(), "生成配置 failed");
  EXPECT_EQ(steps.back().Detail, v.error);
}

// A refused line must not discard a plan that is already stored. The view of the refusal is empty,
// but the App still holds the cn plan, and Apply writes it.
TEST(AppPrepare, ADownLineKeepsTheEarlierPlan) {
  Fixture f;
  f.Start("default-down");
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  PrepareView first = f.A().Prepare({"codex"}, "cn", "");
  ASSERT_TRUE(first.ok) << first.error;
  PrepareView refused = f.A().Prepare({"codex"}, "default", "");
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error, "");
  EXPECT_THAT(refused.changes, IsEmpty());
  auto steps = f.A().Steps();
  EXPECT_EQ(stepOutline(steps).back(), "选择线路 failed");
  EXPECT_EQ(steps.back().Detail, refused.error);

  ApplyView written = f.A().Apply();
  ASSERT_TRUE(written.ok) << written.error;
  // Equal to the paths of the first plan, including their order, so nothing of the refused attempt
  // got in.
  EXPECT_EQ(written.written, paths(first));
  EXPECT_THAT(f.sys.home.Read(".codex/config.toml"), HasSubstr(f.relay.BaseURL("cn")));
}

TEST(AppPrepare, GeminiKeyWithOnlyAntigravityNeedsNoModel) {
  Fixture f;
  f.Start("gemini");
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  PrepareView v = f.A().Prepare({"antigravity"}, "default", "");
  ASSERT_TRUE(v.ok) << v.error;
  EXPECT_EQ(v.model, "");
  // With no client in the plan that takes a default model, the step for choosing one must be
  // missing altogether, not merely succeed.
  for (const auto& s : f.A().Steps()) EXPECT_NE(s.Name, "选择默认模型");
  ASSERT_EQ(v.changes.size(), 2u);
  EXPECT_EQ(v.changes[0].client, "antigravity");
}

// Without a user variable store Antigravity's variables are skip rows that
// tell the user what to set; writing them writes nothing.
TEST(AppPrepare, SkipRowsWithoutAStore) {
  Fixture f;
  f.store = nullptr;
  f.Start("gemini");
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  PrepareView v = f.A().Prepare({"antigravity"}, "default", "");
  ASSERT_TRUE(v.ok) << v.error;
  ASSERT_EQ(v.changes.size(), 2u);
  for (const auto& c : v.changes) {
    EXPECT_EQ(c.mode, "skip");
    EXPECT_EQ(c.modeText, "跳过");
    ASSERT_FALSE(c.notes.empty());
    EXPECT_THAT(c.notes[0], HasSubstr("需要时请自己设置 " + c.path.substr(c.path.find('\\') + 1)));
    EXPECT_THAT(c.notes[0], ::testing::Not(HasSubstr("--home"))) << "no command-line wording";
    for (const auto& n : c.notes) EXPECT_EQ(n.find(kKey), std::string::npos) << n;
  }
  // The copy button puts the whole setting, the key included, on the clipboard.
  ASSERT_TRUE(f.A().CopyChangeValue(1).has_value());
  EXPECT_EQ(f.clipboard, "AGY_LLM_GATEWAY_API_KEY=" + std::string(kKey));
  ASSERT_TRUE(f.A().CopyChangeValue(0).has_value());
  EXPECT_EQ(f.clipboard.rfind("AGY_LLM_GATEWAY_URL=http://127.0.0.1:", 0), 0u) << f.clipboard;
  EXPECT_FALSE(f.A().CopyChangeValue(2).has_value());
  EXPECT_THAT(f.A().RunningApps(), IsEmpty());
  ApplyView a = f.A().Apply();
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_THAT(a.written, IsEmpty());
  EXPECT_EQ(f.A().Steps().back().Detail, "0 项配置");
}

TEST(AppApply, NothingPreparedNothingWritten) {
  Fixture f;
  f.Start("openai");
  // The same refusal before and after Identify: an identity alone is not a plan.
  EXPECT_EQ(f.A().Apply().error, "请先生成配置");
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  ApplyView v = f.A().Apply();
  EXPECT_FALSE(v.ok);
  EXPECT_EQ(v.error, "请先生成配置");
  // Not even the tool's own folder may appear when there is nothing to write.
  EXPECT_FALSE(f.sys.home.Exists(".quelto-setup"));
}

TEST(AppApply, AllUnchangedWritesNothing) {
  Fixture f;
  f.Start("openai");
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  ASSERT_TRUE(f.A().Prepare({"codex"}, "default", "").ok);
  ApplyView first = f.A().Apply();
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(first.written.size(), 3u);
  EXPECT_NE(first.backupDir, "");

  // The second plan compares its output with the files that the first Apply wrote and finds them
  // identical.
  PrepareView again = f.A().Prepare({"codex"}, "default", "");
  ASSERT_TRUE(again.ok) << again.error;
  for (const auto& c : again.changes) EXPECT_EQ(c.modeText, "已是最新，不改动") << c.path;
  ApplyView second = f.A().Apply();
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_THAT(second.written, IsEmpty());
  // An empty backupDir means that no backup was made, so a write without changes does not add an
  // entry that Restore would have to step through.
  EXPECT_EQ(second.backupDir, "");
  auto steps = f.A().Steps();
  EXPECT_EQ(steps.back().Name, "写入");
  EXPECT_EQ(steps.back().Detail, "0 项配置");
}

TEST(AppApply, RefusesAFileChangedAfterPlanning) {
  Fixture f;
  f.Start("openai");
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  ASSERT_TRUE(f.A().Prepare({"codex"}, "default", "").ok);
  // The file did not exist when the plan was made, so its mere appearance counts as a change.
  f.sys.home.Write(".codex/config.toml", "model = \"mine\"\n");
  ApplyView v = f.A().Apply();
  EXPECT_FALSE(v.ok);
  EXPECT_THAT(v.error, HasSubstr("在生成配置之后被改动过"));
  // The conflict concerns one of three files, yet none is written: the plan is refused as a whole.
  EXPECT_THAT(v.written, IsEmpty());
  EXPECT_EQ(f.sys.home.Read(".codex/config.toml"), "model = \"mine\"\n");
  EXPECT_EQ(stepOutline(f.A().Steps()).back(), "写入 failed");
}

// Only the files of a running application block writing them.
TEST(AppApply, RunningApplicationsBlockOnlyTheirOwnFiles) {
  // An empty blocking list means that the write must go through, and step is then unused. In the
  // blocked cases the blocking application comes first in processes, since the check of the log
  // detail reads element 0.
  struct Case {
    std::string name;
    std::string scenario;  // empty: an anthropic key for both Claude clients
    std::vector<std::string> clients;
    std::vector<platform::Process> processes;
    std::vector<std::string> blocking;
    std::string step;
  } cases[] = {
      {"Claude Code files while Claude Desktop runs",
       "",
       {"claude"},
       {kDesktopProcess, kCodexAppProcess},
       {},
       ""},
      {"Claude Desktop files while it runs",
       "",
       {"desktop"},
       {kDesktopProcess},
       {"Claude 桌面版"},
       "检测Claude 桌面版运行状态 failed DESKTOP_RUNNING"},
      {"Codex files while the Codex app runs",
       "openai",
       {"codex"},
       {kCodexAppProcess, kDesktopProcess},
       {"Codex 桌面应用"},
       "检测Codex 桌面应用运行状态 failed CODEX_APP_RUNNING"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.sys.processes = c.processes;
    if (c.scenario.empty()) {
      anthropicBoth(f);
    } else {
      f.Start(c.scenario);
    }
    ASSERT_TRUE(f.A().Identify(kKey).ok);
    // Planning is allowed while the application runs; only writing its files is held back.
    ASSERT_TRUE(f.A().Prepare(c.clients, "default", "").ok);
    EXPECT_EQ(f.A().RunningApps(), c.blocking);
    ApplyView v = f.A().Apply();
    if (c.blocking.empty()) {
      EXPECT_TRUE(v.ok) << v.error;
      continue;
    }
    EXPECT_FALSE(v.ok);
    // The expected text comes from the same function the App's messages use, so this checks which
    // applications are named and not the wording.
    EXPECT_EQ(v.error, runningMessage(c.blocking));
    EXPECT_EQ(v.runningApps, c.blocking);
    EXPECT_THAT(v.written, IsEmpty());
    // The refusal comes before the backup, so a blocked attempt leaves no folder that HasBackup or
    // Restore could find.
    EXPECT_FALSE(f.sys.home.Exists(".quelto-setup/backups"));
    auto steps = f.A().Steps();
    EXPECT_EQ(stepOutline(steps).back(), c.step);
    EXPECT_EQ(steps.back().Detail, "正在运行：" + c.processes[0].Path);
  }
}

TEST(AppRestore, NoBackupAtAll) {
  Fixture f;
  // The relay is never started here: restoring works on the disk alone and needs no identity.
  RestoreView v = f.A().Restore();
  EXPECT_FALSE(v.ok);
  EXPECT_EQ(v.error, "没有可以恢复的备份");
  EXPECT_FALSE(f.A().HasBackup());
  EXPECT_THAT(stepOutline(f.A().Steps()), ElementsAre("恢复原配置 failed"));
}

TEST(AppRestore, TwoWritesBackOneByOne) {
  Fixture f;
  anthropicBoth(f);
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  ASSERT_TRUE(f.A().Prepare({"claude"}, "default", "").ok);
  ApplyView first = f.A().Apply();
  ASSERT_TRUE(first.ok) << first.error;
  // Planning the same client for another line changes files that the first write created, so the
  // second backup holds their earlier contents.
  ASSERT_TRUE(f.A().Prepare({"claude"}, "cn", "").ok);
  ApplyView second = f.A().Apply();
  ASSERT_TRUE(second.ok) << second.error;
  ASSERT_FALSE(second.written.empty());
  EXPECT_TRUE(f.A().HasBackup());

  // The newest backup is undone first. It brings back the contents of the first write and reports
  // through more that an older one is left.
  RestoreView newer = f.A().Restore();
  ASSERT_TRUE(newer.ok) << newer.error;
  EXPECT_TRUE(newer.more);
  EXPECT_EQ(newer.restored, second.written) << "the second write replaced files of the first";
  EXPECT_THAT(newer.removed, IsEmpty());
  // The month may be 02 or 03 because the fixture's clock starts at 2025-03-01 06:05:09 UTC. If
  // the time is shown locally eight hours behind UTC, that is 22:05:09 on 28 February.
  EXPECT_TRUE(std::regex_match(newer.when, std::regex(R"(2025-0[23]-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2})")))
      << newer.when;
  const std::string settings = f.sys.home.Read(".claude/settings.json");
  // The port ties the address to this test's relay, and the path ending shows that the default
  // line is back.
  EXPECT_THAT(settings, HasSubstr(":" + std::to_string(f.relay.Port()) + "/default"));
  EXPECT_THAT(settings, ::testing::Not(HasSubstr("/cn")));

  RestoreView older = f.A().Restore();
  ASSERT_TRUE(older.ok) << older.error;
  EXPECT_FALSE(older.more);
  EXPECT_THAT(older.restored, IsEmpty());
  // Before the first write these files did not exist, so going back means deleting them.
  EXPECT_EQ(older.removed, first.written) << "the first write created every file";
  EXPECT_FALSE(f.sys.home.Exists(".claude/settings.json"));
  EXPECT_FALSE(f.A().HasBackup());

  RestoreView none = f.A().Restore();
  EXPECT_EQ(none.error, "没有可以恢复的备份");
  auto steps = f.A().Steps();
  ASSERT_GE(steps.size(), 3u);
  // Each of the three Restore calls logs one step, so the third from the end belongs to the first
  // of them and carries the time of the newer backup.
  EXPECT_EQ(steps[steps.size() - 3].Detail, "备份时间 " + newer.when);
  EXPECT_EQ(stepOutline(steps).back(), "恢复原配置 failed");
}

// An edit the user made after the write is saved aside, not lost.
TEST(AppRestore, KeepsALaterEditAside) {
  Fixture f;
  anthropicBoth(f);
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  ASSERT_TRUE(f.A().Prepare({"claude"}, "default", "").ok);
  ApplyView written = f.A().Apply();
  ASSERT_TRUE(written.ok) << written.error;
  const std::string mine = "{\"model\": \"mine\"}\n";
  // Written after Apply, so the file differs both from what Apply wrote and from the state in the
  // backup.
  f.sys.home.Write(".claude/settings.json", mine);

  RestoreView v = f.A().Restore();
  ASSERT_TRUE(v.ok) << v.error;
  ASSERT_EQ(v.keptEdits.size(), 1u);
  const std::string settings = (f.sys.home.Path() / ".claude" / "settings.json").string();
  const std::string sentence = settings + " 在写入后又被改动过，改动后的内容已另存为 ";
  // An ASSERT, because the substr below would throw if the text were shorter than the expected
  // sentence. What follows the sentence is the path of the saved copy.
  ASSERT_THAT(v.keptEdits[0], StartsWith(sentence));
  std::string savedAs = v.keptEdits[0].substr(sentence.size());
  EXPECT_THAT(savedAs, HasSubstr("restored-over"));
  // Opened in binary mode so that the comparison covers the exact bytes, including the line
  // ending.
  std::ifstream in(testsupport::U8Path(savedAs), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), mine);
}

TEST(AppRestore, WaitsForTheApplicationsItWouldOverwrite) {
  Fixture f;
  anthropicBoth(f);
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  ASSERT_TRUE(f.A().Prepare({"desktop"}, "default", "").ok);
  ASSERT_TRUE(f.A().Apply().ok);
  // Started only after Apply, which would otherwise have been blocked itself. The App asks for the
  // process list anew at each operation, so the change takes effect at once.
  f.SetProcesses({kDesktopProcess});
  RestoreView v = f.A().Restore();
  EXPECT_FALSE(v.ok);
  EXPECT_EQ(v.runningApps, std::vector<std::string>{"Claude 桌面版"});
  EXPECT_EQ(v.error, runningMessage(v.runningApps));
  // A blocked Restore must not use up its backup; the same call succeeds below as soon as the
  // application has quit.
  EXPECT_TRUE(f.A().HasBackup()) << "nothing was restored";
  f.SetProcesses({});
  EXPECT_TRUE(f.A().Restore().ok);
}

}  // namespace
}  // namespace app
