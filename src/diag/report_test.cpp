/*
 * Compares whole reports with expected text, leaving out the time line, and tests the time format
 * separately with fixed offsets. One report is nearly empty to show the placeholders, and one
 * fills every field to show order and spacing. The masking test places the same key in a step
 * detail and a file path, because the key line and the rest of the text are masked by different
 * functions.
 */
#include "diag/report.hpp"

#include <gtest/gtest.h>

#include <string>

namespace diag {
namespace {

// Everything but the time line, which depends on the machine's zone.
std::string withoutTime(std::string text) {
  size_t at = text.find("时间：");
  if (at == std::string::npos) return text;
  size_t end = text.find('\n', at);
  // The extra one takes the line feed as well, so no blank line is left behind.
  return text.erase(at, end - at + 1);
}

// Platform, Line and Key are left empty and show placeholders, while the backup line and the
// reminders section are missing altogether.
TEST(ReportText, BeforeAnyIdentification) {
  Report r;
  r.Version = "0.1.7";
  r.System = "Windows 10 10.0.19045 amd64";
  EXPECT_EQ(withoutTime(r.Text()),
            "quelto 配置助手诊断信息\n"
            "程序版本：0.1.7\n"
            "系统：Windows 10 10.0.19045 amd64\n"
            "Key：(未填写)\n"
            "分组类型：(未确定)\n"
            "线路：(未确定)\n"
            "\n[客户端]\n  (未检测)\n"
            "\n[步骤]\n  (无)\n"
            "\n[修改过的文件]\n  (无)\n");
}

TEST(ReportText, EverySection) {
  Report r;
  r.Version = "0.1.7";
  r.System = "Linux 6.1.0 amd64";
  // The 29-character key shows its first six and last four characters in the expected key line.
  r.Key = "sk-abcdefghijklmnopqrstuvwxyz";
  r.Platform = "openai";
  r.Line = "默认线路 https://api.example/v1（用户选择，+0/+0）";
  r.Clients = {"Codex：没有自动找到；查过：PATH"};
  // The initialisers give the detail before the code, but the printed line has the code first. The
  // three steps cover a detail alone, both together, and neither.
  r.Steps = {{"探测默认线路", true, "ok 2 个模型", ""},
             {"检查 Codex 版本", false, "太旧", "CODEX_VERSION_TOO_OLD"},
             {"写入", true, "", ""}};
  r.Written = {"create /h/.codex/config.toml"};
  r.BackupDir = "/h/.quelto-setup/backups/20250301-140509";
  r.Reminders = {"检测到环境变量 HTTPS_PROXY 已设置（可能覆盖本程序写入的配置）"};
  EXPECT_EQ(withoutTime(r.Text()),
            "quelto 配置助手诊断信息\n"
            "程序版本：0.1.7\n"
            "系统：Linux 6.1.0 amd64\n"
            "Key：sk-abc******wxyz\n"
            "分组类型：openai\n"
            "线路：默认线路 https://api.example/v1（用户选择，+0/+0）\n"
            "\n[客户端]\n  Codex：没有自动找到；查过：PATH\n"
            "\n[步骤]\n"
            "  探测默认线路：成功 - ok 2 个模型\n"
            "  检查 Codex 版本：失败 [CODEX_VERSION_TOO_OLD] - 太旧\n"
            "  写入：成功\n"
            "\n[修改过的文件]\n  create /h/.codex/config.toml\n"
            "备份目录：/h/.quelto-setup/backups/20250301-140509\n"
            "\n[提醒]\n  检测到环境变量 HTTPS_PROXY 已设置（可能覆盖本程序写入的配置）\n");
}

// The key as it shows in the key line and where it appears inside other
// texts (a step's detail and a file path).
TEST(ReportText, MasksTheKeyWherever) {
  const std::string k51 = "sk-" + std::string(44, 'x') + "WXYZ";
  // Three characters of prefix, 44 of filler and four at the end make 51; the distinct ending
  // makes the kept tail visible in the mask.
  ASSERT_EQ(k51.size(), 51u);
  struct Case {
    std::string key;
    std::string keyLine;
    std::string elsewhere;  // how the key shows inside the detail and the path
  } cases[] = {
      {"sk-1234567", "**********", "**********"},
      {k51, "sk-xxx******WXYZ", "sk-xxx******WXYZ"},
      {"sk-1234", "*******", "sk-1234"},  // too short to be looked for elsewhere
  };
  for (const auto& c : cases) {
    Report r;
    r.Key = c.key;
    r.Steps = {{"识别", false, "服务说 " + c.key + " 无效", ""}};
    r.Written = {"merge /home/" + c.key + "/config.toml"};
    std::string text = r.Text();
    EXPECT_NE(text.find("Key：" + c.keyLine + "\n"), std::string::npos) << c.key << "\n" << text;
    EXPECT_NE(text.find("服务说 " + c.elsewhere + " 无效"), std::string::npos) << text;
    EXPECT_NE(text.find("/home/" + c.elsewhere + "/config.toml"), std::string::npos) << text;
    // The seven-character key is expected to stay as it is in the detail and the path, so its
    // absence is checked for the 10- and 51-character keys.
    if (c.key.size() >= 8) {
      EXPECT_EQ(text.find(c.key), std::string::npos) << text;
    }
  }
}

TEST(ReportTime, ShowsTheZoneOffset) {
  struct Case {
    int offset;
    std::string want;
  } cases[] = {
      {8 * 3600, "2025-03-01 14:05:09 +0800"},
      {-(5 * 3600 + 30 * 60), "2025-03-01 14:05:09 -0530"},
      {0, "2025-03-01 14:05:09 +0000"},
  };
  for (const auto& c : cases) {
    // The LocalTime is built directly instead of converted, so the result does not depend on the
    // machine's zone. The half-hour case checks that minutes survive a negative offset.
    core::LocalTime t{2025, 3, 1, 14, 5, 9, c.offset};
    EXPECT_EQ(formatReportTime(t), c.want);
  }
}

}  // namespace
}  // namespace diag
