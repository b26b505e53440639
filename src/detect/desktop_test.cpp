/*
 * Runs the desktop detectors and their helper functions against a FakeSystem, whose folders,
 * registry keys, processes, PATH results and version outputs each test fills in by itself. MakeEnv
 * turns that state into the Env the code reads, and the test then compares the ClientInfo:
 * Evidence holds what was found, Checked where the search went, and both are compared in order in
 * several tests. The evidence texts are part of what is checked, so rewording one in the detectors
 * means changing it here as well. The later tests pin down the small rules for versions, names and
 * paths that the detectors build on.
 */
#include "detect/desktop.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "detect/cli_search.hpp"
#include "detect/fake_system_test.hpp"

namespace detect {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using testing::FakeSystem;
using ::testing::IsEmpty;

// The fake registry takes the hive as a separate argument, so these paths begin below HKCU or
// HKLM.
const char* const kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char* const kUninstall32 = "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// Packages are registered as sub-keys here, and the key's own name carries the package name and
// version; no value has to be set.
const char* const kPackages =
    "Software\\Classes\\Local "
    "Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages";

// Both version folders exist, and 0.10.1 must win although plain text order would put 0.9.3 last:
// the second parts compare as 10 against 9.
TEST(DetectDesktop, InstallerFolderGivesProgramAndNewestAppVersion) {
  FakeSystem sys;
  std::string dir = sys.At({"AppData", "Local", "AnthropicClaude"});
  sys.File(platform::JoinPath({dir, "Update.exe"}));
  sys.Dir(platform::JoinPath({dir, "app-0.9.3"}));
  sys.Dir(platform::JoinPath({dir, "app-0.10.1"}));
  ClientInfo c = detectDesktop(sys.MakeEnv(), {}, {});
  EXPECT_TRUE(c.Installed);
  // The test creates Update.exe but no claude.exe, so the reported program path is built from the
  // folder and not found as a file.
  EXPECT_EQ(c.Executable, platform::JoinPath({dir, "claude.exe"}));
  EXPECT_THAT(c.Evidence, ElementsAre("找到 " + dir));
  EXPECT_EQ(c.Version, "0.10.1");
  // The installer's folder is the last place looked at, after processes, registry, packages and
  // shortcuts.
  EXPECT_EQ(c.Checked.back(), dir);
}

// The version comes from the running program's path (app-0.10.14 gives 0.10.14), and the 0.9.0 of
// the uninstall entry found afterwards must not replace it.
TEST(DetectDesktop, RunningProcessVersionWinsOverRegistry) {
  FakeSystem sys;
  const std::string running = "C:\\Users\\u\\AppData\\Local\\AnthropicClaude\\app-0.10.14\\claude.exe";
  std::string entry = std::string(kUninstall) + "\\AnthropicClaude";
  sys.registry->Set("HKCU", entry, "DisplayName", "Claude");
  sys.registry->Set("HKCU", entry, "Publisher", "Anthropic, PBC");
  sys.registry->Set("HKCU", entry, "DisplayVersion", "0.9.0");
  // One process of each sort: the desktop program, one below npm's node_modules that counts as
  // Claude Code and is dropped, and one without a path, which is kept because it could be the
  // desktop program.
  std::vector<Process> claude = {
      {"claude.exe", running},
      {"claude.exe", "C:\\Users\\u\\AppData\\Roaming\\npm\\node_modules\\x\\claude.exe"},
      {"claude.exe", ""}};
  ClientInfo c = detectDesktop(sys.MakeEnv(), {}, claude);
  EXPECT_THAT(c.Processes, ElementsAre(running, "claude.exe（拿不到路径）"));
  EXPECT_EQ(c.Executable, running);
  EXPECT_EQ(c.Version, "0.10.14");
  // The uninstall entry still counts as evidence, even though neither its version nor a path from
  // it is used.
  EXPECT_THAT(c.Evidence, ElementsAre("正在运行 " + running, "正在运行 claude.exe（拿不到路径）",
                                      "卸载注册表 HKCU\\" + entry + "（Claude）"));
}

// An entry counts only when its display name and its publisher both fit, in any letter case. The
// second entry has the right name but another publisher, so it leaves no evidence.
TEST(DetectDesktop, UninstallEntriesNeedClaudeAndAnthropic) {
  FakeSystem sys;
  std::string location = sys.At({"Claude"});
  sys.File(platform::JoinPath({location, "claude.exe"}));
  std::string good = std::string(kUninstall32) + "\\{abc}";
  sys.registry->Set("HKLM", good, "DisplayName", "CLAUDE");
  sys.registry->Set("HKLM", good, "Publisher", "anthropic");
  // With no running process, the program path is this folder plus claude.exe, a file the test has
  // created.
  sys.registry->Set("HKLM", good, "InstallLocation", location);
  sys.registry->Set("HKLM", good, "DisplayVersion", "0.12.1");
  std::string other = std::string(kUninstall) + "\\Claude";
  sys.registry->Set("HKCU", other, "DisplayName", "Claude");
  sys.registry->Set("HKCU", other, "Publisher", "Someone Else");
  ClientInfo c = detectDesktop(sys.MakeEnv(), {}, {});
  EXPECT_THAT(c.Evidence, ElementsAre("卸载注册表 HKLM\\" + good + "（CLAUDE）"));
  EXPECT_EQ(c.Executable, platform::JoinPath({location, "claude.exe"}));
  EXPECT_EQ(c.Version, "0.12.1");
  EXPECT_THAT(c.Checked, Contains(std::string("HKLM\\") + kUninstall32));
}

TEST(DetectDesktop, PackagesAndRegistrations) {
  FakeSystem sys;
  std::string packages = sys.At({"AppData", "Local", "Packages"});
  sys.Dir(platform::JoinPath({packages, "Claude_pzs8sxrjxfjjc"}));
  // The name matches the search, but this is a file; only a folder counts as a package.
  sys.File(platform::JoinPath({packages, "claude-notes.txt"}));
  // The number after the first underscore becomes the version, 0.12.28.0. The package folder above
  // has letters in that place and so gives none.
  sys.registry->AddKey("HKCU", std::string(kPackages) + "\\Claude_0.12.28.0_x64__pzs8sxrjxfjjc");
  sys.registry->AddKey("HKCU", std::string(kPackages) + "\\Other_1.0.0.0_x64__abc");
  ClientInfo c = detectDesktop(sys.MakeEnv(), {}, {});
  EXPECT_THAT(c.Evidence, ElementsAre("MSIX 包目录 " + platform::JoinPath({packages, "Claude_pzs8sxrjxfjjc"}),
                                      "MSIX 包注册 Claude_0.12.28.0_x64__pzs8sxrjxfjjc"));
  EXPECT_EQ(c.Version, "0.12.28.0");
  // Package folders and registrations show that the app is installed but not where its program
  // lies, so the path stays empty.
  EXPECT_EQ(c.Executable, "");
  EXPECT_THAT(c.Checked, Contains(packages + "\\*Claude*"));
}

TEST(DetectDesktop, StartMenuShortcutsAndProgramData) {
  FakeSystem sys;
  std::string menu = sys.At({"AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs"});
  // The shortcut lies in a sub-folder of the menu, which is as deep as the search goes.
  sys.File(platform::JoinPath({menu, "Anthropic", "Claude.lnk"}));
  ClientInfo c = detectDesktop(sys.MakeEnv(), {}, {});
  EXPECT_THAT(c.Evidence,
              ElementsAre("开始菜单快捷方式 " + platform::JoinPath({menu, "Anthropic", "Claude.lnk"})));
  EXPECT_THAT(c.Checked, Contains(menu + "\\Claude*.lnk"));
  // Until ProgramData is set below, the user's own menu is the only one searched, hence exactly
  // one such entry.
  EXPECT_EQ(std::count_if(c.Checked.begin(), c.Checked.end(),
                          [](const std::string& s) { return s.ends_with("\\Claude*.lnk"); }),
            1);

  // MakeEnv has to be called again after this change; the call below then also searches the menu
  // shared by all users.
  sys.vars["ProgramData"] = sys.At({"ProgramData"});
  std::string shared =
      platform::JoinPath({sys.vars["ProgramData"], "Microsoft", "Windows", "Start Menu", "Programs"});
  EXPECT_THAT(detectDesktop(sys.MakeEnv(), {}, {}).Checked, Contains(shared + "\\Claude*.lnk"));
}

// ConfigDir names the main folder even when it does not exist, while HasConfig is true as soon as
// one of the given folders does. A configuration folder alone does not make the app installed.
TEST(DetectDesktop, ConfigFolderIsTheFirstAndAnyExistingCounts) {
  FakeSystem sys;
  std::string main = sys.At({"AppData", "Roaming", "Claude"});
  std::string third = sys.At({"AppData", "Roaming", "Claude-3p"});
  sys.Dir(third);
  ClientInfo c = detectDesktop(sys.MakeEnv(), {main, third}, {});
  EXPECT_EQ(c.ConfigDir, main);
  EXPECT_TRUE(c.HasConfig);
  EXPECT_FALSE(c.Installed);
  EXPECT_FALSE(detectDesktop(sys.MakeEnv(), {main}, {}).HasConfig);
}

TEST(DetectDesktop, WithoutRegistryOrFoldersFindsNothing) {
  FakeSystem sys;
  Env e = sys.MakeEnv();
  // An Env without a registry is allowed: the search goes on with the other places instead of
  // failing.
  e.Registry = nullptr;
  ClientInfo c = detectDesktop(e, {}, {});
  EXPECT_FALSE(c.Installed);
  EXPECT_THAT(c.Evidence, IsEmpty());
  EXPECT_EQ(c.Checked.front(), "正在运行的 claude.exe 进程");
}

// The steps build on one another in the same folder, so their order matters: each added file
// changes which shortcut is the right answer.
TEST(FindClaudeLnk, FilesFirstThenOneFolderDeep) {
  FakeSystem sys;
  const Env e = sys.MakeEnv();
  const std::string d = sys.At({"Programs"});
  sys.Dir(d);
  EXPECT_EQ(findClaudeLnk(e, d), "");
  EXPECT_EQ(findClaudeLnk(e, sys.At({"missing"})), "");
  sys.File(FakeSystem::Join(d, {"A", "B", "Claude.lnk"}));
  EXPECT_EQ(findClaudeLnk(e, d), "") << "two folders deep is too far";
  sys.File(FakeSystem::Join(d, {"Anthropic", "claude desktop.LNK"}));
  EXPECT_EQ(findClaudeLnk(e, d), FakeSystem::Join(d, {"Anthropic", "claude desktop.LNK"}));
  sys.Dir(FakeSystem::Join(d, {"Claude.lnk"}));  // a folder with the right name is not a shortcut
  // A shortcut directly in the folder now wins over the one in the Anthropic sub-folder found a
  // step earlier.
  sys.File(FakeSystem::Join(d, {"Claude Beta.lnk"}));
  EXPECT_EQ(findClaudeLnk(e, d), FakeSystem::Join(d, {"Claude Beta.lnk"}));
}

TEST(LatestAppVersion, GreatestAppFolder) {
  FakeSystem sys;
  const Env e = sys.MakeEnv();
  // The last parts of the two 0.10.1 names are "1" and "1-beta", and the longer one is greater.
  // App-9.9.9 and app-new must be left out; by the length rule either would otherwise win, since
  // "9" is above "0" and "new" is longer.
  for (const char* name : {"app-0.9.3", "app-0.10.1", "app-0.10.1-beta", "App-9.9.9", "app-new"}) {
    sys.Dir(sys.At({name}));
  }
  sys.File(sys.At({"app-99.0.0"}), "a file");
  EXPECT_EQ(latestAppVersion(e, sys.Home), "0.10.1-beta");
  EXPECT_EQ(latestAppVersion(e, sys.At({"none"})), "");
}

// A shorter part is lower, so "9" comes before "10" without turning text into numbers; parts of
// equal length compare by their bytes. Equal versions give false both ways, as a strict order
// must.
TEST(VersionLess, PartsByLengthThenBytes) {
  struct Case {
    const char *a, *b;
    bool less;
  } cases[] = {
      {"0.9.3", "0.10.1", true}, {"0.10.1", "0.9.3", false}, {"1.2", "1.2.0", true},
      {"1.2.0", "1.2", false},   {"1.2.3", "1.2.3", false},  {"1.2.3", "1.2.4", true},
  };
  for (const Case& tc : cases) EXPECT_EQ(versionLess(tc.a, tc.b), tc.less) << tc.a << " < " << tc.b;
}

// Only "app-" and "_" introduce a version, so the folder claude-1.2.3 gives nothing although it
// holds three numbers.
TEST(VersionFrom, AppFoldersAndPackageNames) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"C:\\x\\app-0.10.14\\claude.exe", "0.10.14"}, {"Claude_0.12.28.0_x64__abc", "0.12.28.0"},
      {"C:\\X\\APP-1.2.3\\claude.exe", "1.2.3"},     {"OpenAI.Codex_26.1.2.0_x64__abc", "26.1.2.0"},
      {"C:\\x\\claude-1.2.3\\claude.exe", ""},       {"", ""},
  };
  for (const Case& tc : cases) EXPECT_EQ(versionFrom(tc.in), tc.want) << tc.in;
}

// The entries are added in the reverse of the expected order, so the result shows the order of the
// search and not of insertion. The 32-bit path is read for the machine only, which is why the
// user's entry "e" is missing.
TEST(FindUninstall, UserThenMachineThen32Bit) {
  FakeSystem sys;
  sys.registry->Set("HKLM", std::string(kUninstall32) + "\\a", "DisplayName", "Antigravity 32");
  sys.registry->Set("HKLM", std::string(kUninstall) + "\\b", "DisplayName", "Google Antigravity");
  sys.registry->Set("HKCU", std::string(kUninstall) + "\\c", "DisplayName", "ANTIGRAVITY");
  sys.registry->Set("HKCU", std::string(kUninstall) + "\\d", "DisplayName", "Something");
  sys.registry->Set("HKCU", std::string(kUninstall32) + "\\e", "DisplayName", "Antigravity (not searched)");
  EXPECT_THAT(findUninstall(*sys.registry, "AntiGravity"),
              ElementsAre("ANTIGRAVITY", "Google Antigravity", "Antigravity 32"));
}

TEST(DetectAntigravity, CommandLineDesktopOrUninstallEntry) {
  {
    FakeSystem sys;
    sys.onPath["agy"] = "C:\\bin\\agy.exe";
    sys.versions["C:\\bin\\agy.exe"] = "agy 1.4.0";
    sys.vars["LOCALAPPDATA"] = sys.At({"Local"});
    // The desktop program exists too, so this case shows that finding agy ends the search before
    // the desktop places.
    sys.File(platform::JoinPath({sys.vars["LOCALAPPDATA"], "Antigravity", "Antigravity.exe"}));
    ClientInfo c = DetectAntigravity(sys.MakeEnv(), sys.At({".gemini", "antigravity-cli"}));
    EXPECT_EQ(c.Executable, "C:\\bin\\agy.exe");
    EXPECT_EQ(c.Version, "1.4.0");
    EXPECT_THAT(c.Checked, ElementsAre("当前进程 PATH 里的 agy")) << "desktop places are not looked at";
  }
  {
    FakeSystem sys;
    std::string local = sys.At({"Local"});
    sys.vars["LOCALAPPDATA"] = local;
    std::string second = platform::JoinPath({local, "Antigravity", "Antigravity.exe"});
    sys.File(second);
    ClientInfo c = DetectAntigravity(sys.MakeEnv(), "");
    EXPECT_TRUE(c.Installed);
    EXPECT_EQ(c.Executable, second);
    EXPECT_THAT(c.Evidence, ElementsAre("桌面端 " + second));
    // The Programs folder is tried first and the folder directly below LOCALAPPDATA second; only
    // the second holds the program.
    EXPECT_EQ(c.Checked.end()[-2], platform::JoinPath({local, "Programs", "Antigravity", "Antigravity.exe"}));
    EXPECT_EQ(c.Checked.back(), second);
    EXPECT_EQ(c.Version, "") << "the desktop program is not run";
    EXPECT_THAT(*sys.runs, IsEmpty());
  }
  {
    FakeSystem sys;  // LOCALAPPDATA unset: no guess from the home folder
    sys.File(sys.At({"AppData", "Local", "Antigravity", "Antigravity.exe"}));
    sys.registry->Set("HKLM", std::string(kUninstall) + "\\ag", "DisplayName", "Antigravity");
    ClientInfo c = DetectAntigravity(sys.MakeEnv(), "");
    // An uninstall entry is the last resort: it proves the installation but yields no program
    // path.
    EXPECT_THAT(c.Evidence, ElementsAre("卸载表 Antigravity"));
    EXPECT_EQ(c.Executable, "");
    EXPECT_EQ(c.Name, "Antigravity (agy)");
  }
}

TEST(RunningApps, DesktopIgnoresClaudeCodeAndCodexAppNeedsWindowsApps) {
  FakeSystem sys;
  // Forward slashes check that the path is recognised without them being turned round first, and
  // that it is reported unchanged.
  const std::string app = "C:/Program Files/WindowsApps/OpenAI.Codex_1.0.0.0_x64__abc/app/Codex.exe";
  // This path is Claude Code's, so it must not make Claude Desktop count as running; likewise the
  // codex.exe below npm is not the desktop app.
  sys.processes = {{"claude.exe", "C:\\Users\\u\\.local\\bin\\claude.exe"},
                   {"CLAUDE.EXE", "C:\\Users\\u\\AppData\\Local\\AnthropicClaude\\app-1.0.0\\claude.exe"},
                   {"claude.exe", ""},
                   {"Codex.exe", app},
                   {"codex.exe", "C:\\Users\\u\\AppData\\Roaming\\npm\\codex.exe"}};
  auto [desktop, shown] = DesktopRunning(sys.MakeEnv());
  EXPECT_TRUE(desktop);
  EXPECT_THAT(shown, ElementsAre("C:\\Users\\u\\AppData\\Local\\AnthropicClaude\\app-1.0.0\\claude.exe",
                                 "claude.exe（拿不到路径）"));
  auto [codexApp, paths] = CodexAppRunning(sys.MakeEnv());
  EXPECT_TRUE(codexApp);
  EXPECT_THAT(paths, ElementsAre(app));

  // A listing that fails and a listing function that is not set both read as "not running",
  // without an error to the caller.
  Env none = sys.MakeEnv();
  none.Processes = [] { return core::Result<std::vector<Process>>(core::Fail("snapshot failed")); };
  EXPECT_FALSE(DesktopRunning(none).first);
  EXPECT_FALSE(CodexAppRunning(none).first);
  none.Processes = nullptr;
  EXPECT_FALSE(DesktopRunning(none).first);
}

// The name must start with the prefix, and the underscore must follow Codex at once, so
// OpenAI.CodexBeta_1 is another package. A path also needs the WindowsApps folder; the same
// package name below Packages is not enough.
TEST(CodexAppNames, PackageNamesAndAppPaths) {
  EXPECT_TRUE(isCodexPackageName("OpenAI.Codex_26.1.2.0_x64__abc"));
  EXPECT_TRUE(isCodexPackageName("openai.codex_x"));
  EXPECT_FALSE(isCodexPackageName("OpenAI.CodexBeta_1"));
  EXPECT_FALSE(isCodexPackageName("x.OpenAI.Codex_1"));
  EXPECT_TRUE(IsCodexAppPath("C:/Program Files/WindowsApps/OpenAI.Codex_1.0.0.0_x64__abc/app/Codex.exe"));
  EXPECT_TRUE(IsCodexAppPath("c:\\program files\\windowsapps\\openai.codex_1\\codex.exe"));
  EXPECT_FALSE(IsCodexAppPath("C:\\Users\\u\\AppData\\Local\\Packages\\OpenAI.Codex_1\\codex.exe"));
  EXPECT_FALSE(IsCodexAppPath(""));
}

}  // namespace
}  // namespace detect
