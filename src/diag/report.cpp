/*
 * Lays out the report from top to bottom in one string: the header lines, then the titled
 * sections, then the reminders if there are some. The key line is masked as it is written, and the
 * finished text goes through api::Scrub, because step details, paths and reminders can carry the
 * key as well.
 */
#include "diag/report.hpp"

#include <cstdlib>

#include "api/key_text.hpp"
#include "core/text.hpp"

namespace diag {

namespace {

std::string orNone(const std::string& s) {
  return s.empty() ? std::string("(未确定)") : s;
}

void section(std::string& out, const char* title, const std::vector<std::string>& lines, const char* none) {
  out += "\n";
  out += title;
  out += "\n";
  if (lines.empty()) {
    // The placeholder brings its own two-space indent, whereas real lines get theirs in the loop
    // below.
    out += none;
    out += "\n";
  }
  for (const auto& l : lines) out += "  " + l + "\n";
}

std::string stepLine(const Step& s) {
  std::string line = s.Name + "：" + (s.OK ? "成功" : "失败");
  if (!s.Code.empty()) line += " [" + s.Code + "]";
  if (!s.Detail.empty()) line += " - " + s.Detail;
  return line;
}

}  // namespace

std::string formatReportTime(const core::LocalTime& t) {
  // The sign is printed separately, so the split works on the absolute value: -19800 seconds gives
  // 330 minutes, printed as -0530.
  int offset = std::abs(t.offsetSeconds) / 60;
  return core::Sprintf("%04d-%02d-%02d %02d:%02d:%02d %c%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                       t.second, t.offsetSeconds < 0 ? '-' : '+', offset / 60, offset % 60);
}

std::string Report::Text() const {
  std::string out = "quelto 配置助手诊断信息\n";
  out += "程序版本：" + Version + "\n";
  out += "系统：" + System + "\n";
  out += "时间：" + formatReportTime(core::ToLocalTime(Time)) + "\n";
  out += "Key：" + api::MaskKey(Key) + "\n";
  out += "分组类型：" + orNone(Platform) + "\n";
  out += "线路：" + orNone(Line) + "\n";
  section(out, "[客户端]", Clients, "  (未检测)");
  std::vector<std::string> steps;
  for (const auto& s : Steps) steps.push_back(stepLine(s));
  section(out, "[步骤]", steps, "  (无)");
  section(out, "[修改过的文件]", Written, "  (无)");
  if (!BackupDir.empty()) out += "备份目录：" + BackupDir + "\n";
  if (!Reminders.empty()) {
    out += "\n[提醒]\n";
    for (const auto& r : Reminders) out += "  " + r + "\n";
  }
  return api::Scrub(out, Key);
}

}  // namespace diag
