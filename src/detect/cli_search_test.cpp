/*
 * Tests the client search as a whole and its helpers one by one against a FakeSystem, in which
 * each test sets the PATH finds, variables, registry values, files and program outputs it needs
 * before asking for an Env. MakeEnv without an argument gives Windows rules. Some findCLI tests
 * take their expected places from candidates itself, so they check that the search follows that
 * list, while the Candidates tests pin the list's contents and order.
 */
#include "detect/cli_search.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "detect/fake_system_test.hpp"

namespace detect {
namespace {

using ::testing::ElementsAre;
using testing::FakeSystem;
using ::testing::IsEmpty;

// Must spell the same key as the constant local to cli_search.cpp, or the values stored under HKLM
// here are not the ones the search reads.
const char* const kSystemEnv = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// A hit in the first stage ends the search, so neither the registry line nor a candidate joins
// Checked.
TEST(FindCLI, OnProcessPathOneEvidenceLineAndOneCheckedEntry) {
  FakeSystem sys;
  sys.onPath["codex"] = "C:\\tools\\codex.exe";
  ClientInfo c = NewClientInfo("codex");
  EXPECT_TRUE(findCLI(sys.MakeEnv(), c, "codex"));
  EXPECT_TRUE(c.Installed);
  EXPECT_EQ(c.Executable, "C:\\tools\\codex.exe");
  EXPECT_THAT(c.Evidence, ElementsAre("PATH 中找到 C:\\tools\\codex.exe"));
  EXPECT_THAT(c.Checked, ElementsAre("当前进程 PATH 里的 codex"));
}

// The lookup succeeds but names no file, and no later stage has anything to find either.
TEST(FindCLI, EmptyPathFromSearchDoesNotCount) {
  FakeSystem sys;
  sys.onPath["codex"] = "";
  ClientInfo c = NewClientInfo("codex");
  EXPECT_FALSE(findCLI(sys.MakeEnv(), c, "codex"));
  EXPECT_FALSE(c.Installed);
}

TEST(FindCLI, InstalledLaterFoundInRegistryUserPathAsCmd) {
  FakeSystem sys;
  sys.vars["PATHEXT"] = ".COM;.EXE;.BAT;.CMD";
  std::string npm = sys.At({"AppData", "Roaming", "npm"});
  sys.File(platform::JoinPath({npm, "claude.cmd"}));
  sys.registry->Set("HKCU", "Environment", "Path", "%USERPROFILE%\\nowhere;" + npm);
  sys.registry->Set("HKLM", kSystemEnv, "Path", "C:\\Windows");
  ClientInfo c = NewClientInfo("claude");
  EXPECT_TRUE(findCLI(sys.MakeEnv(), c, "claude"));
  std::string found = platform::JoinPath({npm, "claude.cmd"});
  EXPECT_EQ(c.Executable, found);
  EXPECT_THAT(c.Evidence, ElementsAre("注册表中的最新 PATH 里找到 " + found));
  EXPECT_THAT(c.Checked, ElementsAre("当前进程 PATH 里的 claude"));
}

// The path exists but is a folder, so a plain existence test would wrongly accept it.
TEST(FindCLI, FolderNamedLikeTheProgramIsNotAFind) {
  FakeSystem sys;
  std::string dir = sys.At({"bin"});
  sys.Dir(platform::JoinPath({dir, "gemini.cmd"}));
  sys.registry->Set("HKCU", "Environment", "Path", dir);
  ClientInfo c = NewClientInfo("gemini");
  EXPECT_FALSE(findCLI(sys.MakeEnv(), c, "gemini"));
}

TEST(FindCLI, NotFoundListsEveryPlaceInOrder) {
  FakeSystem sys;
  Env e = sys.MakeEnv();
  ClientInfo c = NewClientInfo("pi");
  EXPECT_FALSE(findCLI(e, c, "pi"));
  EXPECT_FALSE(c.Installed);
  EXPECT_THAT(c.Evidence, IsEmpty());
  std::vector<std::string> want = {"当前进程 PATH 里的 pi",
                                   "注册表 HKCU\\Environment 与系统环境变量里的 Path"};
  // Each failed candidate is listed by its full path, after the two lines that stand for whole
  // stages.
  for (const std::string& p : candidates(e, "pi")) want.push_back(p);
  EXPECT_EQ(c.Checked, want);

  // Without a registry its line disappears, and the first candidate moves up to index 1.
  e.Registry = nullptr;
  ClientInfo bare = NewClientInfo("pi");
  findCLI(e, bare, "pi");
  EXPECT_EQ(bare.Checked.at(1), candidates(e, "pi").front());
}

// Two places hold the program; .local/bin comes before .claude/local in the candidate list and
// wins.
TEST(FindCLI, CandidateFoundStopsTheSearch) {
  FakeSystem sys;
  std::string exe = sys.At({".local", "bin", "claude.exe"});
  sys.File(exe);
  sys.File(sys.At({".claude", "local", "claude.exe"}));
  Env e = sys.MakeEnv();
  ClientInfo c = NewClientInfo("claude");
  EXPECT_TRUE(findCLI(e, c, "claude"));
  EXPECT_EQ(c.Executable, exe);
  EXPECT_THAT(c.Evidence, ElementsAre("找到 " + exe));
  // The places before it were looked at, the ones after it not.
  EXPECT_EQ(c.Checked.back(), candidates(e, "claude").at(0));
  // The three are the process PATH line, the registry line and the npm claude.cmd. The place that
  // hit is recorded as evidence, not in Checked.
  EXPECT_EQ(c.Checked.size(), 3u);
}

// In the second case the blanks around ".Cmd" go, and so do the two empty pieces after it. The
// last case shows that PATHEXT has no effect without Windows rules.
TEST(ExeNames, FollowPathextOrDefaults) {
  struct Case {
    const char* pathext;
    bool windows;
    std::vector<std::string> want;
  } cases[] = {
      {"", true, {"codex.com", "codex.exe", "codex.bat", "codex.cmd"}},
      {".EXE; .Cmd ;;", true, {"codex.exe", "codex.cmd"}},
      {".EXE", false, {"codex"}},
  };
  for (const Case& tc : cases) {
    FakeSystem sys;
    sys.vars["PATHEXT"] = tc.pathext;
    EXPECT_EQ(exeNames(sys.MakeEnv(tc.windows), "codex"), tc.want) << tc.pathext;
  }
}

// USERPROFILE is unset for the whole table, so its reference falls back to Home in whatever case
// it is written. BLANK holds only spaces and counts as having no value. In "%MISSING%APPDATA%" the
// unknown reference takes the second percent sign with it, which leaves "APPDATA%" as plain text.
TEST(Expand, ReplacesSetVariablesAndUserprofileFallback) {
  FakeSystem sys;
  sys.vars = {{"APPDATA", "C:\\Users\\u\\AppData\\Roaming"}, {"BLANK", "  "}};
  Env e = sys.MakeEnv();
  const std::string home = e.Home;
  struct Case {
    std::string in, want;
  } cases[] = {
      {"%APPDATA%\\npm", "C:\\Users\\u\\AppData\\Roaming\\npm"},
      {"%UserProfile%\\AppData\\Roaming\\npm", home + "\\AppData\\Roaming\\npm"},
      {"%MISSING%\\x", "%MISSING%\\x"},
      {"%BLANK%", "%BLANK%"},
      {"100%", "100%"},
      {"%%APPDATA%", "%C:\\Users\\u\\AppData\\Roaming"},
      {"%MISSING%APPDATA%", "%MISSING%APPDATA%"},
      {"a%APPDATA%b%APPDATA%", "aC:\\Users\\u\\AppData\\RoamingbC:\\Users\\u\\AppData\\Roaming"},
  };
  for (const Case& tc : cases) EXPECT_EQ(expand(e, tc.in), tc.want) << tc.in;

  // Once the variable has a value, it wins over Home.
  sys.vars["USERPROFILE"] = "D:\\profile";
  EXPECT_EQ(expand(sys.MakeEnv(), "%USERPROFILE%\\x"), "D:\\profile\\x");
}

// The user value covers blanks around a folder, an empty entry, a reference and a repeated folder.
// C:\a is expected twice because the list keeps duplicates.
TEST(RegistryPathDirs, UserFirstThenSystemExpandedAndTrimmed) {
  FakeSystem sys;
  sys.vars["TOOLS"] = "C:\\tools";
  sys.registry->Set("HKCU", "Environment", "Path", " C:\\a ;;%TOOLS%\\bin;C:\\a");
  sys.registry->Set("HKLM", kSystemEnv, "Path", "C:\\Windows;");
  EXPECT_THAT(registryPathDirs(sys.MakeEnv()),
              ElementsAre("C:\\a", "C:\\tools\\bin", "C:\\a", "C:\\Windows"));
  Env bare = sys.MakeEnv();
  bare.Registry = nullptr;
  EXPECT_THAT(registryPathDirs(bare), IsEmpty());
}

// The cases cover a second prefix line that must be ignored, a carriage return that has to go
// before the closing quote can be stripped, a line without "=", a longer key that merely starts
// with "prefix", and an indented line whose value needs expanding.
TEST(NpmPrefix, ReadsTheFirstPrefixLine) {
  struct Case {
    const char* npmrc;
    std::string want;
  } cases[] = {
      {"registry=https://r\nprefix = \"D:\\npm global\"\nprefix=E:\\other\n", "D:\\npm global"},
      {"prefix='C:\\single'\r\n", "C:\\single"},
      {"prefix\nprefixes=C:\\no\n", ""},
      {"  prefix=%TOOLS%\\npm", "C:\\tools\\npm"},
      {"", ""},
  };
  for (const Case& tc : cases) {
    FakeSystem sys;
    sys.vars["TOOLS"] = "C:\\tools";
    sys.File(sys.At({".npmrc"}), tc.npmrc);
    EXPECT_EQ(npmPrefix(sys.MakeEnv()), tc.want) << tc.npmrc;
  }
  // A missing .npmrc gives the same empty answer as one without a prefix.
  FakeSystem none;
  EXPECT_EQ(npmPrefix(none.MakeEnv()), "");
}

// Short made-up roots show where each path comes from: R: is APPDATA, L: is LOCALAPPDATA and P: is
// the npm prefix.
TEST(Candidates, WindowsOrderWithPrefixAndOverrides) {
  FakeSystem sys;
  sys.vars = {{"APPDATA", "R:"}, {"LOCALAPPDATA", "L:"}};
  sys.File(sys.At({".npmrc"}), "prefix=P:");
  Env e = sys.MakeEnv();
  const std::string h = e.Home;
  auto j = &FakeSystem::Join;
  EXPECT_EQ(
      candidates(e, "codex"),
      (std::vector<std::string>{
          j("R:", {"npm", "codex.cmd"}), j("P:", {"codex.cmd"}), j("P:", {"bin", "codex.cmd"}),
          j("L:", {"Programs", "OpenAI", "Codex", "bin", "codex.exe"}), j(h, {".local", "bin", "codex.exe"}),
          j("L:", {"Programs", "codex", "codex.exe"}), j("L:", {"Programs", "codex", "bin", "codex.exe"})}));
  std::vector<std::string> claude = candidates(e, "claude");
  // Nine places: one for npm, two from the prefix, three shared .exe places, and the three under
  // .claude/local, which come last at 6 to 8.
  ASSERT_EQ(claude.size(), 9u);
  EXPECT_EQ(claude[6], j(h, {".claude", "local", "claude.exe"}));
  EXPECT_EQ(claude[7], j(h, {".claude", "local", "claude.cmd"}));
  EXPECT_EQ(claude[8], j(h, {".claude", "local", "claude"}));
}

// Neither APPDATA nor LOCALAPPDATA is set, so both folders are built from Home.
TEST(Candidates, FallbackFoldersAndOtherSystems) {
  FakeSystem sys;
  Env win = sys.MakeEnv(true);
  const std::string h = win.Home;
  EXPECT_EQ(appData(win), platform::JoinPath({h, "AppData", "Roaming"}));
  EXPECT_EQ(localAppData(win), platform::JoinPath({h, "AppData", "Local"}));
  EXPECT_EQ(candidates(win, "pi").front(), platform::JoinPath({h, "AppData", "Roaming", "npm", "pi.cmd"}));

  sys.File(sys.At({".npmrc"}), "prefix=/opt/npm");
  // Without Windows rules the prefix counts only through its bin folder, and the names carry no
  // extension.
  EXPECT_EQ(candidates(sys.MakeEnv(false), "claude"),
            (std::vector<std::string>{platform::JoinPath({"/opt/npm", "bin", "claude"}),
                                      platform::JoinPath({h, ".local", "bin", "claude"}),
                                      "/opt/homebrew/bin/claude", "/usr/local/bin/claude",
                                      platform::JoinPath({h, ".claude", "local", "claude"})}));
}

// A version needs three numbers: "20.1" is passed over in favour of 1.2.3+build.7, and "1.2" alone
// gives nothing. The last case prints a good version but fails, so its output must not be used.
TEST(Version, FirstMatchOfASuccessfulRun) {
  struct Case {
    const char* output;
    bool fails;
    std::string want;
  } cases[] = {
      {"codex-cli 0.130.0-alpha.1\n", false, "0.130.0-alpha.1"},
      {"2.1.3 (Claude Code)\n", false, "2.1.3"},
      {"v20.1 then 1.2.3+build.7 and 4.5.6", false, "1.2.3+build.7"},
      {"no version here 1.2", false, ""},
      {"codex-cli 0.130.0", true, ""},
  };
  for (const Case& tc : cases) {
    FakeSystem sys;
    sys.versions["/bin/tool"] = tc.output;
    if (tc.fails) sys.failing.insert("/bin/tool");
    EXPECT_EQ(version(sys.MakeEnv(), "/bin/tool"), tc.want) << tc.output;
  }
  FakeSystem sys;
  EXPECT_EQ(version(sys.MakeEnv(), ""), "");
  // An empty path has to be turned away before anything is started, not merely yield an empty
  // version.
  EXPECT_THAT(*sys.runs, IsEmpty());
  Env noRunner = sys.MakeEnv();
  noRunner.RunVersion = nullptr;
  EXPECT_EQ(version(noRunner, "/bin/tool"), "");
}

// One system holds gemini but not pi, so both outcomes come from the same Env.
TEST(DetectGeminiAndPi, ProgramVersionAndConfigFolder) {
  FakeSystem sys;
  sys.onPath["gemini"] = "C:\\npm\\gemini.cmd";
  sys.versions["C:\\npm\\gemini.cmd"] = "0.9.0\n";
  std::string geminiDir = sys.At({".gemini"});
  sys.Dir(geminiDir);
  Env e = sys.MakeEnv();

  ClientInfo g = DetectGemini(e, geminiDir);
  EXPECT_EQ(g.ID, "gemini");
  EXPECT_EQ(g.Name, "Gemini CLI");
  EXPECT_TRUE(g.Installed);
  EXPECT_EQ(g.Version, "0.9.0");
  EXPECT_EQ(g.ConfigDir, geminiDir);
  EXPECT_TRUE(g.HasConfig);

  ClientInfo p = DetectPi(e, sys.At({".pi", "agent"}));
  EXPECT_EQ(p.ID, "pi");
  EXPECT_FALSE(p.Installed);
  EXPECT_EQ(p.Version, "");
  EXPECT_FALSE(p.HasConfig);
  // Only gemini was started; a client that was not found must not lead to a run.
  EXPECT_THAT(*sys.runs, ElementsAre("C:\\npm\\gemini.cmd"));

  EXPECT_FALSE(DetectPi(e, "").HasConfig);
}

// The Env gets only Home and the Windows flag, so the search has to cope with every capability
// left unset. The PATH line still comes first in Checked, as findCLI writes it before testing
// LookPath.
TEST(Detection, WithoutAnyCapabilityFindsNothing) {
  Env e;
  e.Home = FakeSystem().Home;
  e.Windows = true;
  ClientInfo g = DetectGemini(e, "");
  EXPECT_FALSE(g.Installed);
  EXPECT_EQ(g.Checked.front(), "当前进程 PATH 里的 gemini");
}

}  // namespace
}  // namespace detect
