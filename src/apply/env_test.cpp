/*
 * Checks where Env puts each client's files, by building Env values from a fake home folder and a
 * map standing in for the process environment and comparing the computed paths. The table cases
 * need no files on disk, while the Claude Desktop cases create temporary folders because that
 * lookup lists the real file system. The later tests cover the inside-a-folder questions, making
 * relative values absolute, and the Env of the running system.
 */
#include "apply/env.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "clients/table.hpp"
#include "platform/paths.hpp"
#include "testsupport/temp_dir.hpp"

namespace apply {
namespace {

// Paths in the cases are written with "/"; this gives the platform's form.
std::string native(std::string p) {
  // Under other path rules the text passes through unchanged, so a backslash is produced only
  // where it is the separator.
  if (platform::NativePathRules().style == platform::PathStyle::Windows) {
    for (char& c : p) {
      if (c == '/') c = '\\';
    }
  }
  return p;
}

// The lookup holds its own copy of the map, so the Env stays usable after the caller's map is
// gone. A missing name reads as empty, which is how Env sees an unset variable.
Env envWith(std::map<std::string, std::string> vars, std::string home = native("/h")) {
  Env e;
  e.Home = std::move(home);
  e.Getenv = [vars](const std::string& name) {
    auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  };
  return e;
}

// One row: the variables set, the path asked for and the expected result. A std::function takes
// both a pointer to an Env member and the lambda from dirOf, so one table serves both.
struct PathCase {
  const char* name;
  std::map<std::string, std::string> vars;
  std::function<std::string(const Env&)> path;
  std::string want;
};

// The folder of client `id`, as a case's path.
std::function<std::string(const Env&)> dirOf(std::string_view id) {
  // Only the view is captured, not its characters, so `id` must refer to text that outlives the
  // case.
  return [id](const Env& e) { return e.ClientDir(id); };
}

TEST(EnvPaths, DefaultsAndOverrides) {
  // The pair with "/x//codex/" marks a boundary: ClientDir returns an override untouched, while
  // CodexAuthPath goes through JoinPath and comes out as "/x/codex/auth.json". The Gemini variable
  // names a home, so ".gemini" is still added below "/g"; the Codex one names the folder itself.
  const PathCase cases[] = {
      {"no variables: codex", {}, dirOf(clients::kCodex), "/h/.codex"},
      {"no variables: codex config", {}, &Env::CodexConfigPath, "/h/.codex/config.toml"},
      {"no variables: local app data", {}, &Env::LocalAppData, "/h/AppData/Local"},
      {"no variables: claude state beside the folder", {}, &Env::ClaudeStatePath, "/h/.claude.json"},
      {"no variables: claude settings", {}, &Env::ClaudeSettingsPath, "/h/.claude/settings.json"},
      {"no variables: pi", {}, &Env::PiModelsPath, "/h/.pi/agent/models.json"},
      {"no variables: backups", {}, &Env::BackupRoot, "/h/.quelto-setup/backups"},
      {"override trimmed", {{"CODEX_HOME", "  /x/codex \t"}}, dirOf(clients::kCodex), "/x/codex"},
      {"override of blanks is unset", {{"CODEX_HOME", " \t "}}, dirOf(clients::kCodex), "/h/.codex"},
      {"override kept as given", {{"CODEX_HOME", "/x//codex/"}}, dirOf(clients::kCodex), "/x//codex/"},
      {"joined onto an override is cleaned",
       {{"CODEX_HOME", "/x//codex/"}},
       &Env::CodexAuthPath,
       "/x/codex/auth.json"},
      {"catalog", {{"CODEX_HOME", "/x"}}, &Env::CodexCatalogPath, "/x/codex-models.json"},
      {"claude dir override", {{"CLAUDE_CONFIG_DIR", "/cc"}}, dirOf(clients::kClaude), "/cc"},
      {"claude settings override",
       {{"CLAUDE_CONFIG_DIR", "/cc"}},
       &Env::ClaudeSettingsPath,
       "/cc/settings.json"},
      {"claude state override", {{"CLAUDE_CONFIG_DIR", "/cc"}}, &Env::ClaudeStatePath, "/cc/.claude.json"},
      {"gemini home replaces the home folder",
       {{"GEMINI_CLI_HOME", "/g"}},
       &Env::GeminiEnvPath,
       "/g/.gemini/.env"},
      {"gemini settings", {{"GEMINI_CLI_HOME", "/g"}}, &Env::GeminiSettingsPath, "/g/.gemini/settings.json"},
      {"antigravity ignores gemini home",
       {{"GEMINI_CLI_HOME", "/g"}},
       dirOf(clients::kAntigravity),
       "/h/.gemini/antigravity-cli"},
      {"pi dir is the folder itself", {{"PI_CODING_AGENT_DIR", "/p"}}, dirOf(clients::kPi), "/p"},
      {"pi settings", {{"PI_CODING_AGENT_DIR", "/p"}}, &Env::PiSettingsPath, "/p/settings.json"},
      {"local app data override", {{"LOCALAPPDATA", "/lad"}}, &Env::LocalAppData, "/lad"},
      {"app dir", {}, &Env::AppDir, "/h/.quelto-setup"},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> vars;
    // Values are converted as well as expectations; otherwise an override returned as given would
    // keep its "/" and differ on Windows.
    for (const auto& [k, v] : c.vars) vars[k] = native(v);
    EXPECT_EQ(c.path(envWith(vars)), native(c.want)) << c.name;
  }
}

// Calling an empty std::function throws, so every path here depends on env() testing Getenv first.
// The two Desktop expectations also rely on "/h/AppData/Local" holding no Claude folders, since
// the names are then the fallback ones.
TEST(EnvPaths, WithoutGetenvEveryRuleTakesItsDefault) {
  Env e;
  e.Home = native("/h");
  EXPECT_EQ(e.env("CODEX_HOME"), "");
  EXPECT_EQ(e.ClientDir(clients::kCodex), native("/h/.codex"));
  EXPECT_EQ(e.LocalAppData(), native("/h/AppData/Local"));
  EXPECT_EQ(e.ClientDir(clients::kGemini), native("/h/.gemini"));
  EXPECT_EQ(e.DesktopDir(), native("/h/AppData/Local/Claude"));
  EXPECT_EQ(e.Desktop3pDir(), native("/h/AppData/Local/Claude-3p"));
  // Claude Desktop's folder is found below the local application data, not from its row.
  EXPECT_EQ(e.ClientDir(clients::kDesktop), e.DesktopDir());
  EXPECT_EQ(e.ClientDir("no-such-client"), "");
}

// A home folder whose LocalAppData holds the given folders and files.
struct DesktopCase {
  // The wanted values are bare folder names, joined to the local application data folder in the
  // test.
  const char* name;
  std::vector<std::string> dirs;
  std::vector<std::string> files;
  std::string wantMain;
  std::string want3p;
};

// In the byte order case a space sorts before "Z", giving "Claude Beta", and "-" sorts before "A",
// giving "Claude-3pZ". That last name also shows that "-3p" counts anywhere in the name, not just
// at its end.
TEST(EnvPaths, PickClaudeDesktopFolders) {
  const DesktopCase cases[] = {
      {"both standard folders", {"Claude", "Claude-3p", "Claude Beta"}, {}, "Claude", "Claude-3p"},
      {"only other builds", {"ClaudeX-3p", "Claude Beta"}, {}, "Claude Beta", "ClaudeX-3p"},
      {"first in byte order",
       {"ClaudeZ", "Claude Beta", "ClaudeA-3p", "Claude-3pZ"},
       {},
       "Claude Beta",
       "Claude-3pZ"},
      {"case-sensitive prefix", {"claude", "CLAUDE-3p"}, {}, "Claude", "Claude-3p"},
      {"a file is not a folder", {}, {"Claude", "Claude-3p", "ClaudeFile"}, "Claude", "Claude-3p"},
      {"nothing there", {}, {}, "Claude", "Claude-3p"},
  };
  for (const auto& c : cases) {
    // A fresh home for each case, because folders left from an earlier one would change which is
    // picked.
    testsupport::TempDir home;
    for (const auto& d : c.dirs) std::filesystem::create_directories(home.Path() / "AppData/Local" / d);
    for (const auto& f : c.files) home.Write("AppData/Local/" + f, "x");
    Env e = envWith({}, home.Str());
    std::string base = e.LocalAppData();
    EXPECT_EQ(e.DesktopDir(), platform::JoinPath({base, c.wantMain})) << c.name;
    EXPECT_EQ(e.Desktop3pDir(), platform::JoinPath({base, c.want3p})) << c.name;
    // The identifier is spelled out instead of using kDesktopProfileID, so changing the constant
    // fails here.
    EXPECT_EQ(e.DesktopProfilePath(), platform::JoinPath({base, c.want3p, "configLibrary",
                                                          "7c1e6a52-5b0d-4f3e-9a41-8d2f1c3b6e90.json"}))
        << c.name;
  }
}

TEST(EnvPaths, UnlistableLocalAppDataFallsBackToTheStandardNames) {
  testsupport::TempDir home;
  home.Write("not-a-folder", "x");
  // The base is a regular file, so neither the folder check nor the listing finds anything and the
  // standard names remain.
  Env e = envWith({{"LOCALAPPDATA", home.Str() + native("/not-a-folder")}}, home.Str());
  EXPECT_EQ(e.DesktopConfigPath(),
            platform::JoinPath({home.Str(), "not-a-folder", "Claude", "claude_desktop_config.json"}));
  EXPECT_EQ(e.Desktop3pConfigPath(),
            platform::JoinPath({home.Str(), "not-a-folder", "Claude-3p", "claude_desktop_config.json"}));
}

TEST(EnvPaths, InsideTests) {
  testsupport::TempDir home;
  std::filesystem::create_directories(home.Path() / "AppData/Local/Claude Beta");
  Env e = envWith({}, home.Str());
  const std::string h = home.Str();
  EXPECT_TRUE(e.IsCodexPath(e.ClientDir(clients::kCodex)));
  EXPECT_TRUE(e.IsCodexPath(e.CodexConfigPath()));
  // ".codex2" begins with the same characters as ".codex", so a plain text prefix comparison would
  // wrongly accept it.
  EXPECT_FALSE(e.IsCodexPath(platform::JoinPath({h, ".codex2", "x"})));
  EXPECT_FALSE(e.IsCodexPath(h));
  EXPECT_TRUE(e.IsDesktopPath(platform::JoinPath({h, "AppData", "Local", "Claude Beta", "x.json"})));
  EXPECT_TRUE(e.IsDesktopPath(e.DesktopProfilePath()));
  // With only "Claude Beta" present, that folder is the main one, and the standard name "Claude"
  // lies outside both Desktop folders.
  EXPECT_FALSE(e.IsDesktopPath(platform::JoinPath({h, "AppData", "Local", "Claude", "x.json"})));
  EXPECT_FALSE(e.IsDesktopPath(platform::JoinPath({h, "AppData", "Local"})));
}

TEST(AbsoluteEnv, HomeAndFolderVariablesAreReadAgainstTheStartFolder) {
  testsupport::TempDir start, abs;
  const std::string cwd = start.Str();
  // " rel/codex " is trimmed before it is joined to `cwd`; left untrimmed, the blanks would end up
  // inside the path.
  Env e = AbsoluteEnv(envWith({{"CODEX_HOME", " rel/codex "},
                               {"CLAUDE_CONFIG_DIR", "   "},
                               {"GEMINI_CLI_HOME", abs.Str()},
                               {"PI_CODING_AGENT_DIR", "../pi"},
                               {"LOCALAPPDATA", "la"},
                               {"OTHER", " x y "}},
                              "home"),
                      cwd);
  EXPECT_EQ(e.Home, platform::JoinPath({cwd, "home"}));
  EXPECT_EQ(e.ClientDir(clients::kCodex), platform::JoinPath({cwd, "rel", "codex"}));
  EXPECT_EQ(e.ClientDir(clients::kClaude),
            platform::JoinPath({cwd, "home", ".claude"}));  // blank counts as unset
  EXPECT_EQ(e.ClientDir(clients::kGemini), platform::JoinPath({abs.Str(), ".gemini"}));
  EXPECT_EQ(e.ClientDir(clients::kPi), platform::JoinPath({cwd, "..", "pi"}));
  EXPECT_EQ(e.DesktopConfigPath(), platform::JoinPath({cwd, "la", "Claude", "claude_desktop_config.json"}));
  // Read through Getenv directly, since env() would trim the blanks and hide whether AbsoluteEnv
  // had altered a variable that names no folder.
  EXPECT_EQ(e.Getenv("OTHER"), " x y ");
  for (const std::string& root : e.WritableRoots()) EXPECT_TRUE(platform::IsAbsolutePath(root)) << root;

  // An absolute home stays exactly as given.
  EXPECT_EQ(AbsoluteEnv(envWith({}, abs.Str() + "/"), cwd).Home, abs.Str() + "/");
}

// Needs a process with a home folder and a non-empty PATH.
TEST(SystemEnv, CarriesTheProcessEnvironment) {
  auto e = SystemEnv();
  ASSERT_TRUE(e.has_value()) << e.error().Message();
  EXPECT_FALSE(e->Home.empty());
  ASSERT_TRUE(e->Getenv);
  EXPECT_FALSE(e->Getenv("PATH").empty());
  EXPECT_EQ(e->Getenv("QUELTO_TEST_SURELY_UNSET_VARIABLE"), "");
}

}  // namespace
}  // namespace apply
