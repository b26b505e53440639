// One whole wizard pass on a gemini key: the step log and the diagnostics
// report at its end, compared with a golden file. QUELTO_UPDATE_GOLDEN=1
// rewrites the file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "app/app_fixture_test.hpp"
#include "core/text.hpp"

namespace app {
namespace {

using ::testing::ElementsAre;
using testing::Fixture;
using ::testing::HasSubstr;
using testing::kKey;
using testing::stepOutline;

// The report with what differs between runs and machines replaced: the time,
// the throwaway home, the relay's port, latencies and the backup run's name
// (local time); path separators as "/".
std::string normalise(std::string text, const std::string& home, int port) {
  text = core::ReplaceAll(text, home, "<HOME>");
  text = core::ReplaceAll(text, "127.0.0.1:" + std::to_string(port), "127.0.0.1:<PORT>");
  text = core::ReplaceAll(text, "\\", "/");
  text = std::regex_replace(text, std::regex("时间：[^\n]*"), "时间：<TIME>");
  text = std::regex_replace(text, std::regex("（[0-9]+ms）"), "（<N>ms）");
  text = std::regex_replace(text, std::regex("backups/[0-9]{8}-[0-9]{6}"), "backups/<RUN>");
  return text;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct WholePass : ::testing::Test {
  Fixture f;

  void SetUp() override {
    // Codex's files in a folder whose name holds the key, a variable that
    // overrides Gemini CLI's key, a proxy, an old Codex command line and
    // Claude Desktop running; the domestic line echoes the key in its error.
    f.sys.vars["CODEX_HOME"] = f.sys.At({"codex-" + std::string(kKey)});
    f.sys.vars["GEMINI_API_KEY"] = "sk-another-key-0000000000";
    f.sys.vars["HTTPS_PROXY"] = "http://127.0.0.1:3128";
    f.sys.onPath["codex"] = "C:\\npm\\codex.cmd";
    f.sys.versions["C:\\npm\\codex.cmd"] = "codex-cli 0.50.0";
    f.sys.processes = {
        {"claude.exe", "C:\\Users\\u\\AppData\\Local\\AnthropicClaude\\app-1.0.0\\claude.exe"}};
    f.Start("gemini");
    f.relay.Set("cn", fakerelay::Endpoint::Models,
                fakerelay::ServiceError(500, "BAD_KEY_ECHO", "no route for key " + std::string(kKey)));
    f.relay.Set("default", fakerelay::Endpoint::Catalog,
                fakerelay::JSON(R"({"models":[{"slug":"gemini-2.5-flash","display_name":"Gemini 2.5 Flash",)"
                                R"("minimal_client_version":"0.60.0"}]})"));
  }
};

TEST_F(WholePass, StepLogAndDiagnostics) {
  f.A().Init();
  IdentifyView id = f.A().Identify(kKey);
  ASSERT_TRUE(id.ok) << id.error;
  EXPECT_EQ(f.A().DetectClients().size(), 6u);
  PrepareView p = f.A().Prepare({"gemini", "codex", "pi"}, "default", "gemini-2.5-pro");
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.model, "gemini-2.5-pro");
  EXPECT_THAT(p.envConflicts, ElementsAre("GEMINI_API_KEY"));
  EXPECT_NE(p.envWarning, "");
  EXPECT_NE(p.codexVersionWarning, "");
  EXPECT_NE(p.codexUpgradeCommand, "");
  EXPECT_TRUE(f.A().RunningApps().empty()) << "no Claude Desktop file is planned";
  ApplyView a = f.A().Apply();
  ASSERT_TRUE(a.ok) << a.error;

  auto steps = f.A().Steps();
  const std::string d = id.lines[0].name, cn = id.lines[1].name;
  EXPECT_THAT(stepOutline(steps),
              ElementsAre("探测" + d + " ok", "探测" + cn + " failed BAD_KEY_ECHO", "识别 ok", "选择线路 ok",
                          "选择客户端 ok", "选择默认模型 ok", "检查环境变量 failed ENV_CONFLICT",
                          "检查 Codex 版本 failed CODEX_VERSION_TOO_OLD", "写入 ok"));
  EXPECT_EQ(steps[4].Detail, "Gemini CLI、Codex、pi");
  EXPECT_THAT(steps[5].Detail,
              HasSubstr("gemini-2.5-pro（不在 Codex 模型目录里，Codex 用 gemini-2.5-flash）"));
  EXPECT_THAT(steps[6].Detail, HasSubstr("会让 Gemini CLI 配置不生效：GEMINI_API_KEY"));
  EXPECT_EQ(steps[8].Detail, core::Sprintf("%d 项配置", static_cast<int>(a.written.size())));

  std::string text = f.A().Diagnostics();
  EXPECT_EQ(text.find(kKey), std::string::npos) << "the key in clear:\n" << text;
  EXPECT_EQ(text.find("sk-another-key"), std::string::npos) << "a variable's value:\n" << text;
  EXPECT_THAT(text, HasSubstr("codex-sk-dem******cdef"));

  std::string got = normalise(text, f.sys.home.Str(), f.relay.Port());
  const std::string golden = std::string(QUELTO_APP_TESTDATA) + "/whole_pass_diagnostics.txt";
  if (const char* update = std::getenv("QUELTO_UPDATE_GOLDEN"); update != nullptr && *update == '1') {
    std::ofstream(golden, std::ios::binary) << got;
  }
  EXPECT_EQ(got, readFile(golden));

  EXPECT_TRUE(f.A().CopyDiagnostics().has_value());
  EXPECT_EQ(normalise(f.clipboard, f.sys.home.Str(), f.relay.Port()), got);
  f.clipboardFails = true;
  auto copied = f.A().CopyDiagnostics();
  ASSERT_FALSE(copied.has_value());
  EXPECT_EQ(copied.error().Message(), "复制失败：剪贴板被别的程序占用");
}

TEST(Diagnostics, BeforeIdentificationNamesASetProxyOnly) {
  Fixture f;
  f.sys.vars["HTTPS_PROXY"] = "http://user:secret@127.0.0.1:3128";
  f.sys.vars["HTTP_PROXY"] = "";
  std::string text = f.A().Diagnostics();
  EXPECT_THAT(text, HasSubstr("Key：(未填写)\n分组类型：(未确定)\n线路：(未确定)\n"));
  EXPECT_THAT(text, HasSubstr("\n[客户端]\n  (未检测)\n\n[步骤]\n  (无)\n\n[修改过的文件]\n  (无)\n"));
  EXPECT_THAT(text, ::testing::EndsWith(
                        "\n[提醒]\n  检测到环境变量 HTTPS_PROXY 已设置（可能覆盖本程序写入的配置）\n"));
  EXPECT_EQ(text.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace app
