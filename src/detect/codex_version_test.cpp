/*
 * Checks the Codex version check from finished texts down to its helpers. The helper codex builds
 * a detection record with a command line, the app or both, and most checks run it against the
 * small catalog below. The cases cover the warning, the desktop hint that replaces it when nothing
 * is hidden, and the inputs that must give neither. The last tests pin down version parsing,
 * comparison and the shortening of long model lists.
 */
#include "detect/codex_version.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "clients/table.hpp"

namespace detect {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Version belongs to the command line when there is one and to the app otherwise. Executable is
// set just for the command line, and CodexCLIVersion relies on that to tell the two apart.
ClientInfo codex(const std::string& cliVersion, bool app) {
  ClientInfo c = NewClientInfo("codex");
  if (!cliVersion.empty()) {
    c.Executable = "C:\\npm\\codex.cmd";
    c.Version = cliVersion;
    c.Kinds.push_back("命令行 " + cliVersion);
  }
  if (app) c.Kinds.insert(c.Kinds.begin(), "桌面应用 26.1.2");
  if (c.Version.empty() && app) c.Version = "26.1.2";
  return c;
}

// Two requirements lie above the desktop hint's floor of 0.147.0 and one below it.
const std::vector<CodexModelRequirement> kCatalog = {
    {"gpt-6-astra", "0.150.0"}, {"gpt-6-astra-mini", "0.148.1"}, {"gpt-5", "0.100.0"}};

const char* const kStoreSentence = "如果你也在用 Codex 桌面应用，请同时到微软商店更新「ChatGPT」应用。";

TEST(CheckCodexVersion, OldCommandLineHidesNewModels) {
  // 0.140.2 is below 0.150.0 and 0.148.1 but above 0.100.0, so gpt-5 stays visible.
  CodexVersionCheckResult r = CheckCodexVersion(codex("0.140.2", false), kCatalog);
  EXPECT_EQ(r.CLIVersion, "0.140.2");
  EXPECT_FALSE(r.HasDesktopApp);
  EXPECT_THAT(r.HiddenModels, ElementsAre("gpt-6-astra", "gpt-6-astra-mini"));
  EXPECT_EQ(r.RequiredMinVer, "0.150.0");
  EXPECT_EQ(r.Warning,
            "当前本机 Codex 命令行版本为 0.140.2，低于 "
            "0.150.0，以下模型在客户端里会被隐藏：gpt-6-astra、gpt-6-astra-"
            "mini。请升级 Codex 到 0.150.0 或更高版本。");
  EXPECT_EQ(r.UpgradeCommand, "npm install -g @openai/codex@latest");
  EXPECT_EQ(r.StoreURL, "");
  EXPECT_EQ(r.DesktopHint, "");

  // The app adds one sentence and the store link to the same warning; the separate hint stays
  // empty.
  CodexVersionCheckResult withApp = CheckCodexVersion(codex("0.140.2", true), kCatalog);
  EXPECT_EQ(withApp.Warning, r.Warning + kStoreSentence);
  EXPECT_EQ(withApp.StoreURL, clients::kCodexStoreURL);
  EXPECT_EQ(withApp.DesktopHint, "");
}

// The highest version stands in the middle and has spaces around it, and "a" appears twice. The
// blank slug must not lift the required version to 0.200.0.
TEST(CheckCodexVersion, RequiredVersionIsTheHighestEvenOutOfOrder) {
  std::vector<CodexModelRequirement> reqs = {
      {"a", "0.148.1"}, {"b", " 0.150.0 "}, {"a", "0.149.0"}, {" ", "0.200.0"}};
  CodexVersionCheckResult r = CheckCodexVersion(codex("0.140.2", false), reqs);
  EXPECT_THAT(r.HiddenModels, ElementsAre("a", "b"));
  EXPECT_EQ(r.RequiredMinVer, "0.150.0");
}

TEST(CheckCodexVersion, SixHiddenModelsAreCounted) {
  std::vector<CodexModelRequirement> reqs;
  for (const char* slug : {"m1", "m2", "m3", "m4", "m5", "m6"}) reqs.push_back({slug, "0.150.0"});
  CodexVersionCheckResult r = CheckCodexVersion(codex("0.140.0", false), reqs);
  EXPECT_NE(r.Warning.find("以下模型在客户端里会被隐藏：m1、m2、m3、m4 等 6 个模型。"), std::string::npos)
      << r.Warning;
}

// Three ways to reach the hint: a command line newer than every requirement, none at all, and one
// whose version has no three numbers. The hint names gpt-6-astra alone because the mini model
// needs 0.148.1, which is below the newest 0.150.0.
TEST(CheckCodexVersion, DesktopHintWhenNothingIsHidden) {
  const std::string hint =
      "如果在 Codex 桌面应用里看不到最新模型（如 gpt-6-astra，要求客户端版本 ≥ "
      "0.150.0），请先到微软商店更新「ChatGPT」应用。";
  struct Case {
    const char* name;
    ClientInfo entry;
  } cases[] = {
      {"new command line", codex("codex-cli 0.160.0", true)},
      {"app only", codex("", true)},
      {"unreadable command-line version", codex("unknown", true)},
  };
  for (const Case& tc : cases) {
    CodexVersionCheckResult r = CheckCodexVersion(tc.entry, kCatalog);
    EXPECT_THAT(r.HiddenModels, IsEmpty()) << tc.name;
    EXPECT_EQ(r.Warning, "") << tc.name;
    EXPECT_EQ(r.DesktopHint, hint) << tc.name;
    EXPECT_EQ(r.StoreURL, clients::kCodexStoreURL) << tc.name;
    EXPECT_TRUE(r.HasDesktopApp) << tc.name;
  }
  // The record's Version is 26.1.2 here, but without an Executable it does not count as the
  // command line's.
  EXPECT_EQ(CheckCodexVersion(codex("", true), kCatalog).CLIVersion, "");
  EXPECT_EQ(CheckCodexVersion(codex("unknown", false), kCatalog).Warning, "");
}

TEST(CheckCodexVersion, NoHintForOldRequirementsOrAnEmptySlug) {
  // 0.147.0 equals the floor and must not trigger the hint, nor may an empty requirement.
  std::vector<CodexModelRequirement> old = {{"gpt-5", "0.147.0"}, {"gpt-4", "0.100.0"}, {"x", ""}};
  CodexVersionCheckResult r = CheckCodexVersion(codex("", true), old);
  EXPECT_EQ(r.DesktopHint, "");
  EXPECT_EQ(r.StoreURL, "");

  std::vector<CodexModelRequirement> anonymous = {{"", "0.190.0"}, {"gpt-6-astra", "0.150.0"}};
  r = CheckCodexVersion(codex("", true), anonymous);
  EXPECT_EQ(r.DesktopHint, "") << "the newest version has no slug to name";
  EXPECT_EQ(r.StoreURL, "");

  // The suffix is ignored, so "a" and "b" share the newest version. The repeated "a" is listed
  // once, and the text shows the version as first met.
  std::vector<CodexModelRequirement> twins = {{"a", "0.150.0"}, {"b", "0.150.0-alpha.1"}, {"a", "0.150.0"}};
  r = CheckCodexVersion(codex("", true), twins);
  EXPECT_NE(r.DesktopHint.find("（如 a、b，要求客户端版本 ≥ 0.150.0）"), std::string::npos) << r.DesktopHint;
}

TEST(CheckCodexVersion, NoEntryOrNoRequirementsGiveTheEmptyResult) {
  CodexVersionCheckResult none = CheckCodexVersion(std::nullopt, kCatalog);
  EXPECT_EQ(none.CLIVersion, "");
  EXPECT_EQ(none.Warning, "");
  EXPECT_EQ(none.DesktopHint, "");
  // With no requirements the record is not read at all, so HasDesktopApp stays false although the
  // entry has the app.
  CodexVersionCheckResult empty = CheckCodexVersion(codex("0.100.0", true), {});
  EXPECT_FALSE(empty.HasDesktopApp);
  EXPECT_EQ(empty.CLIVersion, "");
}

TEST(CodexEntry, CommandLineVersionAndDesktopApp) {
  ClientInfo c = codex(" 0.1.2 ", false);
  EXPECT_EQ(CodexCLIVersion(c), "0.1.2");
  c.Executable = "";
  EXPECT_EQ(CodexCLIVersion(c), "") << "a version from the app alone is not the command line's";
  ClientInfo other = codex("0.1.2", true);
  other.ID = "claude";
  EXPECT_EQ(CodexCLIVersion(other), "");
  EXPECT_FALSE(HasCodexDesktopApp(other));
  ClientInfo app = NewClientInfo("codex");
  // The line is trimmed before the test, but the app's word must come first; a command-line entry
  // that merely mentions it does not count.
  app.Kinds = {" 桌面应用"};
  EXPECT_TRUE(HasCodexDesktopApp(app));
  app.Kinds = {"命令行 桌面应用"};
  EXPECT_FALSE(HasCodexDesktopApp(app));
}

// The rows cover an ignored suffix, leading text, numeric order, a missing third number, a first
// number too large for 64 bits and an empty side. Where the sides are not comparable, order stays
// 0.
TEST(Semver, ParseAndCompare) {
  struct Case {
    const char *a, *b;
    int order;
    bool comparable;
  } cases[] = {
      {"0.150.0-alpha.1", "0.150.0", 0, true},
      {"codex-cli 0.9.10", "0.10.0", -1, true},
      {"1.0.0", "0.999.999", 1, true},
      {" v2.3.4 ", "2.3.4", 0, true},
      {"1.2", "1.2.0", 0, false},
      {"99999999999999999999.0.0", "1.0.0", 0, false},
      {"1.2.3", "", 0, false},
  };
  for (const Case& tc : cases) {
    SemverOrder o = CompareSemver(tc.a, tc.b);
    EXPECT_EQ(o.order, tc.order) << tc.a << " vs " << tc.b;
    EXPECT_EQ(o.comparable, tc.comparable) << tc.a << " vs " << tc.b;
  }
  // The largest signed 64-bit value is still accepted; one more is rejected.
  std::optional<SemverTriple> v = parseSemverTriple("x 9223372036854775807.2.3-rc");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->major, 9223372036854775807LL);
  EXPECT_EQ(v->patch, 3);
  EXPECT_FALSE(parseSemverTriple("9223372036854775808.0.0").has_value());
}

// Four names are the last case listed in full; the fifth turns the text into four names and a
// total.
TEST(FormatCodexModels, UpToFourOrACount) {
  EXPECT_EQ(formatCodexModels({}), "");
  EXPECT_EQ(formatCodexModels({"a"}), "a");
  EXPECT_EQ(formatCodexModels({"a", "b", "c", "d"}), "a、b、c、d");
  EXPECT_EQ(formatCodexModels({"a", "b", "c", "d", "e"}), "a、b、c、d 等 5 个模型");
}

}  // namespace
}  // namespace detect
