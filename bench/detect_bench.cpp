// Detection of every client on a fake system: one with nothing installed
// (every place is looked at) and one with every client present (a version
// runner that answers at once). The first should stay within 20 ms.
#include <benchmark/benchmark.h>

#include "detect/desktop.hpp"
#include "detect/detect.hpp"
#include "detect/fake_system_test.hpp"

namespace {

using detect::testing::FakeSystem;

const char* const kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The two literals join into one registry path. The space that ends the first one belongs to the
// key name "Local Settings", so without it the path would name another key.
const char* const kPackages =
    "Software\\Classes\\Local "
    "Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages";

// Detect takes the Codex and Claude folders and the two desktop data folders in one call; the
// other three clients have a call each, and their results are appended. Returning the installed
// count gives the benchmarks a value to keep alive and, on the filled system, one to check.
size_t detectEverything(const FakeSystem& sys, const detect::Env& e) {
  std::vector<detect::ClientInfo> all =
      detect::Detect(e, sys.At({".codex"}), sys.At({".claude"}),
                     {sys.At({"AppData", "Roaming", "Claude"}), sys.At({"AppData", "Roaming", "Claude-3p"})});
  all.push_back(detect::DetectGemini(e, sys.At({".gemini"})));
  all.push_back(detect::DetectAntigravity(e, sys.At({".gemini", "antigravity-cli"})));
  all.push_back(detect::DetectPi(e, sys.At({".pi", "agent"})));
  size_t installed = 0;
  for (const detect::ClientInfo& c : all) installed += c.Installed ? 1 : 0;
  return installed;
}

void fillEverything(FakeSystem& sys) {
  sys.vars["PATHEXT"] = ".COM;.EXE;.BAT;.CMD";
  std::string npm = sys.At({"AppData", "Roaming", "npm"});
  // Each command gets three matching entries under one path: the file, the PATH lookup and the
  // version output. For codex, the lookup gives codex.cmd in the npm folder, and that path answers
  // "codex 1.2.3" with a line feed.
  for (const char* name : {"codex", "claude", "gemini", "pi", "agy"}) {
    std::string path = platform::JoinPath({npm, std::string(name) + ".cmd"});
    sys.File(path);
    sys.onPath[name] = path;
    sys.versions[path] = std::string(name) + " 1.2.3\n";
  }
  std::string installer = sys.At({"AppData", "Local", "AnthropicClaude"});
  sys.File(platform::JoinPath({installer, "Update.exe"}));
  // These two folder names order differently as text and as numbers: "app-0.9.3" sorts after
  // "app-0.10.1" as text, but 0.10.1 is the higher version. The running desktop process added
  // below uses app-0.10.1.
  sys.Dir(platform::JoinPath({installer, "app-0.9.3"}));
  sys.Dir(platform::JoinPath({installer, "app-0.10.1"}));
  sys.Dir(sys.At({"AppData", "Local", "Packages", "OpenAI.Codex_2p2nqsd0c76g0"}));
  sys.File(sys.At(
      {"AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs", "Anthropic", "Claude.lnk"}));
  sys.registry->AddKey("HKCU", std::string(kPackages) + "\\OpenAI.Codex_26.1.2.0_x64__abc");
  // Forty entries that name no client, so a scan of the uninstall list has unrelated keys to read
  // as well.
  for (int i = 0; i < 40; ++i) {
    std::string entry = std::string(kUninstall) + "\\App" + std::to_string(i);
    sys.registry->Set("HKLM", entry, "DisplayName", "Some application " + std::to_string(i));
    sys.registry->Set("HKLM", entry, "Publisher", "Someone");
  }
  sys.registry->Set("HKCU", std::string(kUninstall) + "\\AnthropicClaude", "DisplayName", "Claude");
  sys.registry->Set("HKCU", std::string(kUninstall) + "\\AnthropicClaude", "Publisher", "Anthropic");
  sys.registry->Set("HKCU", std::string(kUninstall) + "\\Antigravity", "DisplayName", "Antigravity");
  // The client processes are appended after these 200, so a front-to-back search passes all of
  // them first. The two claude.exe entries that follow share a name and differ only in path.
  for (int i = 0; i < 200; ++i)
    sys.processes.push_back({"svchost.exe", "C:\\Windows\\System32\\svchost.exe"});
  sys.processes.push_back({"claude.exe", sys.At({".local", "bin", "claude.exe"})});
  sys.processes.push_back({"claude.exe", platform::JoinPath({installer, "app-0.10.1", "claude.exe"})});
  sys.processes.push_back(
      {"Codex.exe", "C:\\Program Files\\WindowsApps\\OpenAI.Codex_26.1.2.0_x64__abc\\Codex.exe"});
  for (const char* dir : {".codex", ".claude", ".gemini", ".pi"}) sys.Dir(sys.At({dir}));
}

void BM_DetectNothingInstalled(benchmark::State& state) {
  FakeSystem sys;
  detect::Env e = sys.MakeEnv();
  for (auto _ : state) benchmark::DoNotOptimize(detectEverything(sys, e));
}
BENCHMARK(BM_DetectNothingInstalled)->Unit(benchmark::kMillisecond);

void BM_DetectEverythingPresent(benchmark::State& state) {
  FakeSystem sys;
  fillEverything(sys);
  detect::Env e = sys.MakeEnv();
  // Checked before the timed loop: if a client goes undetected, the error keeps the loop from
  // running, so no time is reported for a partial detection.
  if (detectEverything(sys, e) != 6) state.SkipWithError("the fake system should show all six clients");
  for (auto _ : state) benchmark::DoNotOptimize(detectEverything(sys, e));
}
BENCHMARK(BM_DetectEverythingPresent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
