// Client detection for the page, and the check for running desktop
// applications before writing or restoring.
#include "app/app.hpp"
#include "app/names.hpp"
#include "clients/table.hpp"
#include "core/text.hpp"
#include "detect/detect.hpp"

namespace app {

std::vector<detect::ClientInfo> App::DetectClients() {
  // Detection starts programs and may take seconds: it runs without the
  // lock, so a newer Identify may start meanwhile.
  detect::Folders folders;
  folders.Of = [this](std::string_view id) { return env_.ClientDir(id); };
  folders.Desktop = {env_.DesktopDir(), env_.Desktop3pDir()};
  // Reading the key's group waits for an Identify in progress.
  auto gemini = [this] {
    std::lock_guard lock(mu_);
    return identity_ && identity_->Platform == gen::kGemini;
  };
  std::vector<detect::ClientInfo> list = detect::DetectClients(detectEnv(), folders, gemini);
  std::lock_guard lock(mu_);
  clients_ = list;
  return list;
}

std::vector<std::string> App::runningApps(const std::vector<std::string>& paths) {
  bool desktop = false;
  bool codex = false;
  for (const auto& p : paths) {
    desktop = desktop || env_.IsDesktopPath(p);
    codex = codex || env_.IsCodexPath(p);
  }
  std::vector<std::string> names;
  if (desktop) {
    auto [running, processes] = detect::DesktopRunning(detectEnv());
    if (running) {
      names.push_back(clients::AppName(clients::kDesktop));
      step({"检测" + clients::AppName(clients::kDesktop) + "运行状态", false,
            "正在运行：" + core::Join(processes, "；"), "DESKTOP_RUNNING"});
    }
  }
  if (codex) {
    auto [running, processes] = detect::CodexAppRunning(detectEnv());
    if (running) {
      names.push_back(clients::AppName(clients::kCodex));
      step({"检测" + clients::AppName(clients::kCodex) + "运行状态", false,
            "正在运行：" + core::Join(processes, "；"), "CODEX_APP_RUNNING"});
    }
  }
  return names;
}

std::vector<std::string> App::preparedPaths() const {
  std::vector<std::string> paths;
  if (!prepared_) return paths;
  for (const auto& c : prepared_->Changes) {
    // Changes that write nothing cannot block the plan.
    if (c.Writes()) paths.push_back(c.Path);
  }
  return paths;
}

std::vector<std::string> App::RunningApps() {
  std::lock_guard lock(mu_);
  return runningApps(preparedPaths());
}

}  // namespace app
