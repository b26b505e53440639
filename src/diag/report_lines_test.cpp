/*
 * Pins the exact wording of the client line and the reminders, and the order of the reported
 * variables. The client prefix and the folder variables come from the client table, so these tests
 * also notice changes made there.
 */
#include "diag/report_lines.hpp"

#include <gtest/gtest.h>

namespace diag {
namespace {

TEST(ClientLine, SaysWhatDetectionSaw) {
  detect::ClientInfo found;
  found.Name = "Codex";
  found.Installed = true;
  found.Version = "0.130.0";
  found.Executable = "C:\\npm\\codex.cmd";
  found.Kinds = {"命令行 0.130.0", "桌面应用 26.1.2"};
  found.Evidence = {"PATH：C:\\npm\\codex.cmd", "应用包：OpenAI.Codex_26.1.2"};
  found.Processes = {"C:\\apps\\Codex.exe"};
  found.ConfigDir = "C:\\Users\\u\\.codex";
  found.HasConfig = true;

  // Starting from the full record and clearing the optional fields shows that each one takes its
  // separator with it; the evidence stays, since an installed client's line includes that part
  // unconditionally.
  detect::ClientInfo bare = found;
  bare.Version.clear();
  bare.Executable.clear();
  bare.Kinds.clear();
  bare.Processes.clear();
  bare.HasConfig = false;

  detect::ClientInfo missing;
  missing.Name = "pi";
  missing.Checked = {"PATH", "C:\\npm"};
  // The folder is named but HasConfig stays false, so the expected line must not mention it.
  missing.ConfigDir = "C:\\Users\\u\\.pi\\agent";

  EXPECT_EQ(ClientLine(found),
            "Codex：已检测到 0.130.0 C:\\npm\\codex.cmd（命令行 0.130.0、桌面应用 26.1.2）"
            "；依据：PATH：C:\\npm\\codex.cmd；应用包：OpenAI.Codex_26.1.2"
            "；看到的进程：C:\\apps\\Codex.exe；配置目录已存在 C:\\Users\\u\\.codex");
  EXPECT_EQ(ClientLine(bare), "Codex：已检测到；依据：PATH：C:\\npm\\codex.cmd；应用包：OpenAI.Codex_26.1.2");
  EXPECT_EQ(ClientLine(missing), "pi：没有自动找到；查过：PATH；C:\\npm");
}

TEST(Reminders, NeverShowAValue) {
  // Client is left at its default "gemini", which selects the prefix expected below.
  detect::EnvConflict c{"GEMINI_API_KEY", {"用户环境变量"}, "sk-secret-value-123456"};
  std::string r = ConflictReminder(c);
  // rfind with position 0 can match at the start alone, so this is a prefix check.
  EXPECT_EQ(r.rfind("环境变量冲突（Gemini CLI 配置不会生效）：", 0), 0u) << r;
  EXPECT_EQ(r.find("sk-secret"), std::string::npos) << r;
  EXPECT_EQ(EnvSetReminder("HTTPS_PROXY"), "检测到环境变量 HTTPS_PROXY 已设置（可能覆盖本程序写入的配置）");
}

// The report names these in this order; the folder variables come from the
// client table, so a change of the table shows here.
TEST(Reminders, ReportedVariablesKeepTheirOrder) {
  const std::vector<std::string_view> want = {
      "OPENAI_API_KEY",      "OPENAI_BASE_URL", "ANTHROPIC_API_KEY", "ANTHROPIC_AUTH_TOKEN",
      "ANTHROPIC_BASE_URL",  "CODEX_HOME",      "CLAUDE_CONFIG_DIR", "GEMINI_CLI_HOME",
      "PI_CODING_AGENT_DIR", "HTTPS_PROXY",     "HTTP_PROXY"};
  EXPECT_EQ(ReportedEnvVars(), want);
}

}  // namespace
}  // namespace diag
