// The App against fakes: a throwaway home with a fake detection system, the
// fake relay playing one of the end-to-end scenarios, an in-memory user
// variable store, a recording clipboard and browser, and a clock that moves
// one second per reading.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "apply/apply_fakes_test.hpp"
#include "core/time.hpp"
#include "detect/fake_system_test.hpp"
#include "fake_relay/relay.hpp"
#include "fake_relay/scenario.hpp"
#include "platform/file_system.hpp"
#include "testsupport/temp_dir.hpp"

namespace app::testing {

/// The key every scenario requires.
inline constexpr const char* kKey = "sk-demo-0123456789abcdef";

/// The text of e2e/scenarios/NAME.json.
inline std::string scenarioText(const std::string& name) {
  std::ifstream in(std::string(QUELTO_E2E_SCENARIOS) + "/" + name + ".json", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// The fake detection system over a real throwaway home: the App writes its
/// files there, so detection looks at the disk as well.
struct AppSystem : detect::testing::FakeSystem {
  testsupport::TempDir home;
  AppSystem() { Home = home.Str(); }
};

struct Fixture {
  AppSystem sys;
  fakerelay::Relay relay;
  std::shared_ptr<apply::testing::RecordingStore> store = std::make_shared<apply::testing::RecordingStore>();

  std::mutex mu;  // guards the recordings below
  std::string clipboard;
  bool clipboardFails = false;
  std::vector<std::string> opened;

  /// Called at every process listing of detection (outside `mu`).
  std::function<void()> onProcesses;

  bool homeUnknown = false;
  std::chrono::milliseconds lineTimeout{10000};
  std::atomic<int> ticks{0};
  std::shared_ptr<App> app;

  /// Starts the relay on the scenario; "" keeps the relay's working lines.
  void Start(const std::string& scenario = "") {
    if (!scenario.empty()) {
      auto s = fakerelay::ParseScenario(scenarioText(scenario));
      ASSERT_TRUE(s.has_value()) << scenario << ": " << s.error().Message();
      fakerelay::Apply(*s, relay);
    }
    ASSERT_TRUE(relay.Start().has_value());
  }

  /// The App on everything set so far (built once).
  App& A() {
    if (!app) app = NewApp(Caps());
    return *app;
  }

  Capabilities Caps() {
    Capabilities c;
    c.clipboard.readText = [this]() -> core::Result<std::string> {
      std::lock_guard lock(mu);
      if (clipboardFails) return core::Fail("剪贴板被别的程序占用");
      return clipboard;
    };
    c.clipboard.writeText = [this](const std::string& text) -> core::Status {
      std::lock_guard lock(mu);
      if (clipboardFails) return core::Fail("剪贴板被别的程序占用");
      clipboard = text;
      return {};
    };
    c.openURL = [this](const std::string& url) -> core::Status {
      std::lock_guard lock(mu);
      opened.push_back(url);
      return {};
    };
    c.systemEnv = [this]() -> core::Result<apply::Env> {
      if (homeUnknown) return core::Fail("没有 HOME");
      apply::Env e;
      e.Home = sys.home.Str();
      auto vars = sys.vars;
      e.Getenv = [vars](const std::string& name) {
        auto it = vars.find(name);
        return it == vars.end() ? std::string() : it->second;
      };
      e.UserEnv = store;
      return e;
    };
    c.serviceHTTP = platform::NewSystemHttpTransport(std::chrono::seconds(30));
    c.lines = [this] {
      setup::Lines l = setup::DefaultLines();
      l.Default.BaseURL = relay.BaseURL("default");
      l.CN.BaseURL = relay.BaseURL("cn");
      l.DefaultTimeout = lineTimeout;
      l.CNTimeout = lineTimeout;
      return l;
    };
    c.detection = sys.MakeEnv();
    c.detection.Files = platform::SystemFileSystem();
    // The process list as it is at each call, so a test can start and quit
    // applications (under `mu`).
    c.detection.Processes = [this]() -> core::Result<std::vector<platform::Process>> {
      if (onProcesses) onProcesses();
      std::lock_guard lock(mu);
      return sys.processes;
    };
    c.now = [this] {
      // 2025-03-01 06:05:09 UTC, one second later at every reading.
      return core::TimePoint(std::chrono::seconds(1740809109 + ticks++));
    };
    c.osVersion = [] { return std::string("Windows 10 10.0.19045 amd64"); };
    return c;
  }

  void SetProcesses(std::vector<platform::Process> processes) {
    std::lock_guard lock(mu);
    sys.processes = std::move(processes);
  }

  std::vector<std::string> Opened() {
    std::lock_guard lock(mu);
    return opened;
  }
};

/// Step names with their outcome and code, for comparing a whole log.
inline std::vector<std::string> stepOutline(const std::vector<diag::Step>& steps) {
  std::vector<std::string> out;
  for (const auto& s : steps)
    out.push_back(s.Name + (s.OK ? " ok" : " failed") + (s.Code.empty() ? "" : " " + s.Code));
  return out;
}

}  // namespace app::testing
