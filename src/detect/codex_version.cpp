/*
 * Compares the installed Codex command line with the minimal version of each catalog model and
 * words the result for the user. CheckCodexVersion reads the version and the desktop-app flag from
 * the detection record, then collectHidden gathers the models that need a newer client. Any hidden
 * model leads to the warning and ends the check; otherwise addDesktopHint may add a hint when the
 * app is present. Versions that cannot be read compare as neither lower nor higher, so they cause
 * no warning.
 */
#include "detect/codex_version.hpp"

#include <algorithm>
#include <charconv>

#include "clients/table.hpp"
#include "core/text.hpp"
#include "detect/version_text.hpp"

namespace detect {

namespace {

// Minimal versions at or below this one never prompt the desktop hint.
const char* const kDesktopHintFloor = "0.147.0";

std::string trimmed(const std::string& s) {
  return std::string(core::TrimSpace(s));
}

bool contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// The whole text must be one number that fits: from_chars reports 9223372036854775808 as out of
// range, which gives false.
bool parseNumber(std::string_view digits, int64_t& out) {
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  return ec == std::errc() && end == digits.data() + digits.size();
}

// The first differing number decides, compared as a number: 0.9.10 is below 0.10.0 because 9 < 10,
// although as text "9" sorts after "1".
int compare3(const SemverTriple& a, const SemverTriple& b) {
  for (auto [x, y] :
       {std::pair{a.major, b.major}, std::pair{a.minor, b.minor}, std::pair{a.patch, b.patch}}) {
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// False also when either side has no readable version, so !lower(a, b) does not mean that a is at
// least b.
bool lower(const std::string& a, const std::string& b) {
  SemverOrder o = CompareSemver(a, b);
  return o.comparable && o.order < 0;
}

bool higher(const std::string& a, const std::string& b) {
  SemverOrder o = CompareSemver(a, b);
  return o.comparable && o.order > 0;
}

void collectHidden(const std::vector<CodexModelRequirement>& requirements, CodexVersionCheckResult& r) {
  for (const CodexModelRequirement& req : requirements) {
    std::string slug = trimmed(req.Slug), minimal = trimmed(req.MinimalClientVersion);
    if (slug.empty() || minimal.empty() || !lower(r.CLIVersion, minimal)) continue;
    if (!contains(r.HiddenModels, slug)) r.HiddenModels.push_back(slug);
    // Done for a repeated slug as well, since its second entry may ask for a higher version than
    // the first.
    if (r.RequiredMinVer.empty() || higher(minimal, r.RequiredMinVer)) r.RequiredMinVer = minimal;
  }
}

// Needs two passes: the highest requirement must be known before the models that share it can be
// collected.
void addDesktopHint(const std::vector<CodexModelRequirement>& requirements, CodexVersionCheckResult& r) {
  std::string newest;
  for (const CodexModelRequirement& req : requirements) {
    std::string minimal = trimmed(req.MinimalClientVersion);
    // The floor itself does not count: 0.147.0 is skipped, 0.147.1 is not.
    if (minimal.empty() || !higher(minimal, kDesktopHintFloor)) continue;
    if (newest.empty() || higher(minimal, newest)) newest = minimal;
  }
  if (newest.empty()) return;
  std::vector<std::string> slugs;
  for (const CodexModelRequirement& req : requirements) {
    std::string slug = trimmed(req.Slug), minimal = trimmed(req.MinimalClientVersion);
    if (slug.empty() || minimal.empty()) continue;
    // Compared by number, not as text, so a model that needs 0.150.0-alpha.1 is named together
    // with one that needs 0.150.0.
    SemverOrder o = CompareSemver(minimal, newest);
    if (o.comparable && o.order == 0 && !contains(slugs, slug)) slugs.push_back(slug);
  }
  // Happens when the highest requirement belongs to entries without a slug; there is no fallback
  // to the next lower version.
  if (slugs.empty()) return;
  r.DesktopHint = core::Sprintf(
      "如果在 Codex 桌面应用里看不到最新模型（如 %s，要求客户端版本 ≥ "
      "%s），请先到微软商店更新「ChatGPT」应用。",
      formatCodexModels(slugs).c_str(), newest.c_str());
  r.StoreURL = clients::kCodexStoreURL;
}

}  // namespace

CodexVersionCheckResult CheckCodexVersion(const std::optional<ClientInfo>& codex,
                                          const std::vector<CodexModelRequirement>& requirements) {
  CodexVersionCheckResult r;
  if (!codex || requirements.empty()) return r;
  r.CLIVersion = CodexCLIVersion(*codex);
  r.HasDesktopApp = HasCodexDesktopApp(*codex);
  if (!r.CLIVersion.empty() && parseSemverTriple(r.CLIVersion)) collectHidden(requirements, r);
  if (!r.HiddenModels.empty()) {
    r.Warning = core::Sprintf(
        "当前本机 Codex 命令行版本为 %s，低于 %s，以下模型在客户端里会被隐藏：%s。请升级 Codex 到 %s "
        "或更高版本。",
        r.CLIVersion.c_str(), r.RequiredMinVer.c_str(), formatCodexModels(r.HiddenModels).c_str(),
        r.RequiredMinVer.c_str());
    r.UpgradeCommand = "npm install -g @openai/codex@latest";
    if (r.HasDesktopApp) {
      r.Warning += "如果你也在用 Codex 桌面应用，请同时到微软商店更新「ChatGPT」应用。";
      r.StoreURL = clients::kCodexStoreURL;
    }
    // Leaving here keeps the warning and the desktop hint exclusive; the warning already carries
    // its own sentence for app users.
    return r;
  }
  if (r.HasDesktopApp) addDesktopHint(requirements, r);
  return r;
}

std::string CodexCLIVersion(const ClientInfo& c) {
  // Version can also hold the app's version. A filled Executable is taken as the sign that it
  // belongs to the command line.
  if (c.ID != "codex" || c.Executable.empty()) return {};
  return trimmed(c.Version);
}

bool HasCodexDesktopApp(const ClientInfo& c) {
  if (c.ID != "codex") return false;
  return std::any_of(c.Kinds.begin(), c.Kinds.end(),
                     [](const std::string& k) { return core::TrimSpace(k).starts_with("桌面应用"); });
}

std::optional<SemverTriple> parseSemverTriple(const std::string& text) {
  std::string_view t = core::TrimSpace(text);
  for (size_t i = 0; i < t.size(); ++i) {
    TripleAt m = tripleAt(t, i);
    if (!m.found()) continue;
    SemverTriple v;
    // ends[k] is the position just behind number k. In "v2.3.4" the match starts at 1 with ends 2,
    // 4 and 6, which cuts out "2", "3" and "4".
    std::string_view major = t.substr(i, m.ends[0] - i);
    std::string_view minor = t.substr(m.ends[0] + 1, m.ends[1] - m.ends[0] - 1);
    std::string_view patch = t.substr(m.ends[1] + 1, m.ends[2] - m.ends[1] - 1);
    if (!parseNumber(major, v.major) || !parseNumber(minor, v.minor) || !parseNumber(patch, v.patch)) {
      // A number that is too large ends the search; a later triple in the text is not tried.
      return std::nullopt;
    }
    return v;
  }
  return std::nullopt;
}

SemverOrder CompareSemver(const std::string& a, const std::string& b) {
  std::optional<SemverTriple> pa = parseSemverTriple(a), pb = parseSemverTriple(b);
  if (!pa || !pb) return {};
  return {compare3(*pa, *pb), true};
}

std::string formatCodexModels(const std::vector<std::string>& names) {
  if (names.size() <= 4) return core::Join(names, "、");
  std::vector<std::string> first(names.begin(), names.begin() + 4);
  // The count covers all names, so six names show four and the number 6.
  return core::Sprintf("%s 等 %d 个模型", core::Join(first, "、").c_str(), static_cast<int>(names.size()));
}

}  // namespace detect
