/*
 * Checks whole detection passes: which clients come back, in which order, and how evidence from
 * PATH, registry, package folders and processes merges into one record. Each test fills a
 * FakeSystem and calls Detect (mostly through detectAll) or DetectClients. Several tests also
 * watch the side effects, namely how often processes are listed and which programs are run for
 * their version, because one pass must share a single listing. Results are picked by position: 0
 * is Codex, 1 Claude Code and 2 Claude Desktop.
 */
#include "detect/detect.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "clients/table.hpp"
#include "detect/fake_system_test.hpp"

namespace detect {
namespace {

using ::testing::ElementsAre;
using testing::FakeSystem;
using ::testing::IsEmpty;

const char* const kPackages =
    "Software\\Classes\\Local "
    "Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages";

// Only passes the paths on and creates no folder, so HasConfig stays false unless the test makes
// one. The Env is built anew on each call, so the system has to be set up beforehand.
std::vector<ClientInfo> detectAll(const FakeSystem& sys) {
  return Detect(sys.MakeEnv(), sys.At({".codex"}), sys.At({".claude"}),
                {sys.At({"AppData", "Roaming", "Claude"}), sys.At({"AppData", "Roaming", "Claude-3p"})});
}

TEST(Detect, AlwaysThreeEntriesInOrder) {
  FakeSystem sys;
  std::vector<ClientInfo> got = detectAll(sys);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].ID, "codex");
  EXPECT_EQ(got[1].ID, "claude");
  EXPECT_EQ(got[2].ID, "desktop");
  for (const ClientInfo& c : got) EXPECT_FALSE(c.Installed) << c.ID;
  EXPECT_EQ(got[0].ConfigDir, sys.At({".codex"}));
  EXPECT_EQ(got[2].ConfigDir, sys.At({"AppData", "Roaming", "Claude"}));

  // An Env with none of its members set must still give all three entries, so the detectors have
  // to cope with each missing function.
  EXPECT_EQ(Detect(Env{}, "", "", {}).size(), 3u);
}

// Each client's folder below the fake home: its table folder, or "desktop-main"
// and "desktop-3p" for Claude Desktop.
Folders fakeFolders(const FakeSystem& sys) {
  Folders f;
  // The lookup keeps a reference to the fake system, so the Folders must not outlive it.
  f.Of = [&sys](std::string_view id) { return sys.At({"dirs", id}); };
  f.Desktop = {sys.At({"desktop-main"}), sys.At({"desktop-3p"})};
  return f;
}

bool yes() {
  return true;
}
bool no() {
  return false;
}

std::vector<std::string> ids(const std::vector<ClientInfo>& list) {
  std::vector<std::string> out;
  for (const ClientInfo& c : list) out.push_back(c.ID);
  return out;
}

TEST(DetectClients, TheGeminiGroupAddsItsClientsInTheTablesOrder) {
  FakeSystem sys;
  std::vector<std::string> table;
  for (const clients::Client& c : clients::All()) table.emplace_back(c.Id);
  // Compares with the client table itself: a client added to that table but not to the detectors,
  // or put in another place, fails here.
  EXPECT_EQ(ids(DetectClients(sys.MakeEnv(), fakeFolders(sys), yes)), table);
  EXPECT_THAT(ids(DetectClients(sys.MakeEnv(), fakeFolders(sys), no)),
              ElementsAre("codex", "claude", "desktop"));
  // Without folders nothing is looked up and nothing has a configuration.
  for (const ClientInfo& c : DetectClients(sys.MakeEnv(), Folders{}, yes)) {
    EXPECT_EQ(c.ConfigDir, "") << c.ID;
    EXPECT_FALSE(c.HasConfig) << c.ID;
  }
}

TEST(DetectClients, EachClientLooksInItsOwnFolder) {
  FakeSystem sys;
  for (const char* id : {"codex", "gemini", "pi"}) sys.Dir(sys.At({"dirs", id}));
  // Only the second desktop folder is made. The desktop entry must therefore report desktop-main
  // as its folder and still have a configuration.
  sys.Dir(sys.At({"desktop-3p"}));
  std::vector<ClientInfo> got = DetectClients(sys.MakeEnv(), fakeFolders(sys), yes);
  for (const ClientInfo& c : got) {
    const std::string want = c.ID == "desktop" ? sys.At({"desktop-main"}) : sys.At({"dirs", c.ID});
    EXPECT_EQ(c.ConfigDir, want) << c.ID;
    // The folders of claude and antigravity are never created, so these two must come back without
    // a configuration; a detector reading another client's folder would show up here.
    const bool made = c.ID == "codex" || c.ID == "gemini" || c.ID == "pi" || c.ID == "desktop";
    EXPECT_EQ(c.HasConfig, made) << c.ID;
  }
}

// The group is asked only once the first three clients are detected: the
// wizard may have to wait for it.
TEST(DetectClients, OneProcessListingAndTheGroupAskedAfterTheFirstThree) {
  FakeSystem sys;
  sys.onPath["codex"] = "C:\\npm\\codex.cmd";
  sys.onPath["claude"] = "C:\\npm\\claude.cmd";
  sys.onPath["gemini"] = "C:\\npm\\gemini.cmd";
  Env e = sys.MakeEnv();
  int listings = 0;
  // Replaces the fake's listing with one that counts its calls; it has to be set before
  // DetectClients, which lists at its start.
  e.Processes = [&listings]() -> core::Result<std::vector<Process>> {
    ++listings;
    return std::vector<Process>{};
  };
  std::vector<std::string> runsWhenAsked;
  std::vector<ClientInfo> got = DetectClients(e, fakeFolders(sys), [&] {
    // Copies the runs made up to the moment of the question. Codex and Claude Code are in it and
    // Gemini is not, which proves that the first clients do not wait for the answer.
    runsWhenAsked = *sys.runs;
    return true;
  });
  EXPECT_EQ(listings, 1);
  EXPECT_THAT(runsWhenAsked, ElementsAre("C:\\npm\\codex.cmd", "C:\\npm\\claude.cmd"));
  EXPECT_THAT(*sys.runs, ElementsAre("C:\\npm\\codex.cmd", "C:\\npm\\claude.cmd", "C:\\npm\\gemini.cmd"));
  EXPECT_EQ(got.size(), 6u);
}

// Nothing is on PATH, so the running process has to supply the program path, and that path is then
// used to ask for the version: "2.0.1 (Claude Code)" becomes 2.0.1.
TEST(Detect, ClaudeCodeKnownOnlyFromItsRunningProcess) {
  FakeSystem sys;
  const std::string code = sys.At({".local", "bin"}) + "\\claude.exe";  // as Windows reports it
  const std::string desktop = "C:\\Users\\u\\AppData\\Local\\AnthropicClaude\\app-0.10.14\\claude.exe";
  // Both claude.exe processes are in the same listing and are told apart by their paths alone;
  // node.exe belongs to neither client.
  sys.processes = {{"claude.exe", code}, {"claude.exe", desktop}, {"node.exe", "C:\\node.exe"}};
  sys.versions[code] = "2.0.1 (Claude Code)";
  sys.Dir(sys.At({".claude"}));
  std::vector<ClientInfo> got = detectAll(sys);
  const ClientInfo& claude = got[1];
  EXPECT_TRUE(claude.Installed);
  EXPECT_EQ(claude.Executable, code);
  EXPECT_THAT(claude.Evidence, ElementsAre("正在运行 " + code));
  EXPECT_THAT(claude.Processes, ElementsAre(code));
  EXPECT_EQ(claude.Version, "2.0.1");
  EXPECT_TRUE(claude.HasConfig);
  // The desktop process belongs to Claude Desktop, not Claude Code.
  EXPECT_THAT(got[2].Processes, ElementsAre(desktop));
  EXPECT_EQ(got[2].Version, "0.10.14");
}

// Once PATH has given the program, a running process is listed under Processes but adds no
// evidence and does not replace the path. It must not make Claude Desktop look installed either.
TEST(Detect, RunningClaudeCodeAfterAFindOnlyAddsTheProcess) {
  FakeSystem sys;
  sys.onPath["claude"] = "C:\\npm\\claude.cmd";
  const std::string running = "C:\\Users\\u\\AppData\\Roaming\\npm\\node_modules\\@anthropic-ai\\claude.exe";
  sys.processes = {{"claude.exe", running}};
  const ClientInfo claude = detectAll(sys)[1];
  EXPECT_EQ(claude.Executable, "C:\\npm\\claude.cmd");
  EXPECT_THAT(claude.Evidence, ElementsAre("PATH 中找到 C:\\npm\\claude.cmd"));
  EXPECT_THAT(claude.Processes, ElementsAre(running));
  EXPECT_FALSE(detectAll(sys)[2].Installed);
}

// The command line's version wins whenever there is one, and the app's fills in only when it is
// missing: with both forms the result is 0.130.0, with the app alone 26.1.2.0. Kinds names each
// form with its own version.
TEST(Detect, CodexFormsAndVersion) {
  struct Case {
    const char* name;
    bool app, appVersion, cli;
    std::vector<std::string> kinds;
    std::string version;
  } cases[] = {
      {"app and command line", true, true, true, {"桌面应用 26.1.2.0", "命令行 0.130.0"}, "0.130.0"},
      {"app only", true, true, false, {"桌面应用 26.1.2.0"}, "26.1.2.0"},
      {"app without a version", true, false, false, {"桌面应用"}, ""},
      {"command line only", false, false, true, {"命令行 0.130.0"}, "0.130.0"},
      {"nothing", false, false, false, {}, ""},
  };
  for (const Case& tc : cases) {
    // A new system for each case, so that no key, folder or program of one case reaches the next.
    FakeSystem sys;
    if (tc.app && tc.appVersion)
      sys.registry->AddKey("HKCU", std::string(kPackages) + "\\OpenAI.Codex_26.1.2.0_x64__abc");
    // The folder's name has no number after the underscore, so the app is found without a version
    // and its entry in Kinds is the bare word.
    if (tc.app && !tc.appVersion)
      sys.Dir(sys.At({"AppData", "Local", "Packages", "OpenAI.Codex_2p2nqsd0c76g0"}));
    if (tc.cli) {
      sys.onPath["codex"] = "C:\\npm\\codex.cmd";
      // The program's raw output has a name in front and a line break at the end; only the number
      // may reach Version and Kinds.
      sys.versions["C:\\npm\\codex.cmd"] = "codex-cli 0.130.0\n";
    }
    ClientInfo codex = detectAll(sys)[0];
    EXPECT_EQ(codex.Kinds, tc.kinds) << tc.name;
    EXPECT_EQ(codex.Version, tc.version) << tc.name;
    EXPECT_EQ(codex.Installed, tc.app || tc.cli) << tc.name;
    // The desktop app never fills in Executable, which stays reserved for the command line.
    EXPECT_EQ(codex.Executable, tc.cli ? "C:\\npm\\codex.cmd" : "") << tc.name;
  }
}

TEST(Detect, CodexAppEvidenceFromFoldersRegistrationsAndProcesses) {
  FakeSystem sys;
  std::string packages = sys.At({"AppData", "Local", "Packages"});
  sys.Dir(platform::JoinPath({packages, "OpenAI.Codex_2p2nqsd0c76g0"}));
  sys.registry->AddKey("HKCU", std::string(kPackages) + "\\OpenAI.Codex_26.1.2.0_x64__abc");
  const std::string app = "C:\\Program Files\\WindowsApps\\OpenAI.Codex_26.2.0.0_x64__abc\\app\\Codex.exe";
  sys.processes = {{"Codex.exe", app}};
  ClientInfo codex = detectAll(sys)[0];
  EXPECT_THAT(
      codex.Evidence,
      ElementsAre("Codex 桌面应用包目录 " + platform::JoinPath({packages, "OpenAI.Codex_2p2nqsd0c76g0"}),
                  "Codex 桌面应用包注册 OpenAI.Codex_26.1.2.0_x64__abc", "Codex 桌面应用正在运行 " + app));
  EXPECT_THAT(codex.Processes, ElementsAre(app));
  EXPECT_EQ(codex.Version, "26.1.2.0") << "the registration's version came first";
  EXPECT_EQ(codex.Executable, "");
}

TEST(Detect, ListsProcessesOnceAndRunsOneVersionPerProgram) {
  FakeSystem sys;
  sys.onPath["codex"] = "C:\\npm\\codex.cmd";
  sys.onPath["claude"] = "C:\\npm\\claude.cmd";
  Env e = sys.MakeEnv();
  int listings = 0;
  e.Processes = [&listings]() -> core::Result<std::vector<Process>> {
    ++listings;
    return std::vector<Process>{};
  };
  // Empty folder arguments are enough here, since listing processes and running programs do not
  // depend on them.
  Detect(e, "", "", {});
  EXPECT_EQ(listings, 1);
  // Two programs were found and each ran once, in detection order; Claude Desktop adds no run of
  // its own.
  EXPECT_THAT(*sys.runs, ElementsAre("C:\\npm\\codex.cmd", "C:\\npm\\claude.cmd"));
}

TEST(Detect, FailedProcessListingFindsNoProcesses) {
  FakeSystem sys;
  Env e = sys.MakeEnv();
  // The listing reports an error instead of an empty list; detection must treat the two alike and
  // still return its entries.
  e.Processes = [] { return core::Result<std::vector<Process>>(core::Fail("snapshot failed")); };
  std::vector<ClientInfo> got = Detect(e, "", "", {});
  for (const ClientInfo& c : got) EXPECT_THAT(c.Processes, IsEmpty());
}

}  // namespace
}  // namespace detect
