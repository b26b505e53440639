/*
 * Checks the JSON form of a client record, the evidence rule of hit, and the names, links and tips
 * that NewClientInfo takes from the client table. The JSON tests fill a record by hand and convert
 * it, so no detection has to run. The table tests compare known clients with fixed texts and then
 * walk the whole table for gaps.
 */
#include "detect/client_info.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "clients/table.hpp"

namespace detect {
namespace {

// ordered_json keeps insertion order, which makes the comparison with one fixed string possible.
// The tip is dumped separately so that the expected text carries the same escaping.
TEST(ClientInfoJSON, EmptyOptionalFieldsAreLeftOut) {
  ClientInfo c = NewClientInfo("gemini");
  c.ConfigDir = "C:\\Users\\u\\.gemini";
  nlohmann::ordered_json j = c;
  EXPECT_EQ(
      j.dump(),
      R"({"id":"gemini","name":"Gemini CLI","installed":false,"config_dir":"C:\\Users\\u\\.gemini",)"
      R"("has_config":false,"install_url":"https://github.com/google-gemini/gemini-cli","install_tip":)" +
          nlohmann::json(c.InstallTip).dump() + "}");
}

TEST(ClientInfoJSON, FilledFieldsAreWritten) {
  ClientInfo c = NewClientInfo("codex");
  c.hit("C:\\npm\\codex.cmd", "PATH 中找到 C:\\npm\\codex.cmd");
  c.Version = "0.130.0";
  c.HasConfig = true;
  c.Checked = {"当前进程 PATH 里的 codex"};
  c.Kinds = {"命令行 0.130.0"};
  c.Processes = {"C:\\x\\Codex.exe"};
  nlohmann::json j = c;
  EXPECT_EQ(j["installed"], true);
  EXPECT_EQ(j["executable"], "C:\\npm\\codex.cmd");
  EXPECT_EQ(j["version"], "0.130.0");
  EXPECT_EQ(j["evidence"], nlohmann::json::array({"PATH 中找到 C:\\npm\\codex.cmd"}));
  EXPECT_EQ(j["checked"].size(), 1u);
  EXPECT_EQ(j["kinds"][0], "命令行 0.130.0");
  EXPECT_EQ(j["processes"][0], "C:\\x\\Codex.exe");
  EXPECT_EQ(j["install_url"], "https://apps.microsoft.com/detail/9PLM9XGG6VKS");
  // A list of records serialises as an array of objects.
  EXPECT_EQ(nlohmann::json(std::vector<ClientInfo>{c, c}).size(), 2u);
}

// The byte 0xFF cannot occur in UTF-8, and 0xC3 opens a two-byte sequence that is cut off here.
// Each is expected to become one U+FFFD.
TEST(ClientInfoJSON, InvalidUtf8InPathsCanStillBeWritten) {
  ClientInfo c = NewClientInfo("pi");
  c.hit("/home/u/bad\xff/pi", "找到 /home/u/bad\xff/pi");
  c.Checked = {"/opt/\xc3"};
  nlohmann::json j = c;
  std::string out;
  // dump() throws on invalid UTF-8 by default, so a string that skipped the repair in toJson would
  // fail here.
  EXPECT_NO_THROW(out = j.dump());
  EXPECT_EQ(j["executable"], "/home/u/bad\uFFFD/pi");
  EXPECT_EQ(j["checked"][0], "/opt/\uFFFD");
}

TEST(ClientInfo, HitKeepsTheFirstProgram) {
  ClientInfo c;
  // Evidence without a path marks the client as installed but leaves Executable open, so "/first"
  // can still fill it; "/second" then adds just its line.
  c.hit("", "a");
  EXPECT_TRUE(c.Installed);
  EXPECT_EQ(c.Executable, "");
  c.hit("/first", "b");
  c.hit("/second", "c");
  EXPECT_EQ(c.Executable, "/first");
  EXPECT_EQ(c.Evidence, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ClientTable, EveryClientHasItsNameLinkAndTip) {
  struct Case {
    const char *id, *name, *url, *tipPiece;
  } cases[] = {
      {"codex", "Codex", "https://apps.microsoft.com/detail/9PLM9XGG6VKS",
       "（https://nodejs.org 下载 LTS 版），再打开 PowerShell 运行 npm install -g @openai/codex"},
      {"claude", "Claude Code", "https://code.claude.com/docs/en/overview",
       "和 Git for Windows（https://git-scm.com/download/win），再打开 PowerShell"},
      {"desktop", "Claude 桌面版", "https://claude.ai/download",
       "到 Claude 官网下载 Windows 版安装包，安装后不需要登录官方账号。"},
      {"gemini", "Gemini CLI", "https://github.com/google-gemini/gemini-cli",
       "先安装 Node.js 20 或更高版本（https://nodejs.org 下载 LTS 版），再打开终端"},
      {"pi", "pi", "https://www.npmjs.com/package/@earendil-works/pi-coding-agent",
       "（https://git-scm.com/download/win，pi 在 Windows 上默认用 Git Bash 执行命令）"},
      {"antigravity", "Antigravity (agy)", "https://antigravity.google",
       "前往 https://antigravity.google 下载 Antigravity（桌面端或终端版 agy），装好后重新打开即可自动生效"},
  };
  for (const Case& tc : cases) {
    ClientInfo c = NewClientInfo(tc.id);
    EXPECT_EQ(c.ID, tc.id);
    EXPECT_EQ(c.Name, tc.name);
    EXPECT_EQ(c.InstallURL, tc.url);
    // A piece that contains a link matches only if the link stands at the right place in the
    // expanded tip.
    EXPECT_NE(c.InstallTip.find(tc.tipPiece), std::string::npos) << tc.id << ": " << c.InstallTip;
    EXPECT_FALSE(c.Installed);
  }
  // An identifier outside the table gets no row, so its name and tip stay empty.
  EXPECT_EQ(NewClientInfo("other").Name, "");
  EXPECT_EQ(NewClientInfo("other").InstallTip, "");
}

// A client of the table without install help, or a tip whose placeholder
// was misspelt, would show the user an empty or a broken tip.
TEST(ClientTable, EveryClientOfTheTableHasACompleteTip) {
  for (const clients::Client& t : clients::All()) {
    ClientInfo c = NewClientInfo(t.Id);
    EXPECT_TRUE(c.InstallURL.starts_with("https://")) << t.Id;
    EXPECT_FALSE(c.InstallTip.empty()) << t.Id;
    // expandTip copies unknown or unclosed placeholders with their braces, so a brace left over
    // reveals one.
    EXPECT_EQ(c.InstallTip.find_first_of("{}"), std::string::npos) << t.Id << ": " << c.InstallTip;
  }
}

}  // namespace
}  // namespace detect
