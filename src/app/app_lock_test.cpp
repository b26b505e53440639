// The App lock: which operations wait for each other, and many operations
// at once (run under the sanitizers).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/app_fixture_test.hpp"
#include "app/operations.hpp"

namespace app {
namespace {

using testing::Fixture;
using ::testing::HasSubstr;
using testing::kKey;

// Polls `done` for up to 10 seconds.
template <class F>
bool eventually(F done) {
  // 1000 rounds of 10 ms make the 10 seconds. The call after the loop catches a condition that
  // came true during the last sleep.
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// The relay records the request but holds back the answer, so the caller stays in its network wait
// until the relay stops or the call is cancelled.
fakerelay::Answer hang() {
  fakerelay::Answer a = fakerelay::JSON("{}");
  a.delivery = fakerelay::Delivery::Hang;
  return a;
}

// Whether the relay has seen the Codex catalog's request (within 10 seconds).
bool catalogRequested(Fixture& f) {
  // The catalog request is told from the others by client_version in its query. Seeing it means
  // Prepare is in the middle of its download.
  return eventually([&] {
    for (const auto& r : f.relay.Requests()) {
      if (r.query.find("client_version") != std::string::npos) return true;
    }
    return false;
  });
}

TEST(AppLock, DetectionRunsWhileIdentifyWaitsForTheService) {
  Fixture f;
  // Longer than the 10 seconds eventually() may take, so the probes cannot time out and let
  // Identify finish while detection is still being checked.
  f.lineTimeout = std::chrono::seconds(30);
  f.Start();
  f.relay.Set("default", fakerelay::Endpoint::Models, hang());
  f.relay.Set("cn", fakerelay::Endpoint::Models, hang());
  std::atomic<bool> identifyDone{false}, detected{false}, identifyDoneWhenDetected{false};
  // Runs on the detecting thread. identifyDoneWhenDetected is stored before detected, so once the
  // test sees detected it reads a settled value. The hook is set before any thread starts, since
  // it is read without a lock.
  f.onProcesses = [&] {
    identifyDoneWhenDetected = identifyDone.load();
    detected = true;
  };
  App& a = f.A();

  auto identify = std::async(std::launch::async, [&] {
    IdentifyView v = a.Identify(kKey);
    identifyDone = true;
    return v;
  });
  // Two requests prove that Identify is already waiting for the service. Starting detection
  // earlier could let it run first and show nothing about the lock.
  ASSERT_TRUE(eventually([&] { return f.relay.Requests().size() >= 2; })) << "both lines are being probed";
  auto detect = std::async(std::launch::async, [&] { return a.DetectClients(); });
  EXPECT_TRUE(eventually([&] { return detected.load(); })) << "detection must not wait for the lock";
  EXPECT_FALSE(identifyDoneWhenDetected.load());
  // Storing the list (and reading the platform) does wait for Identify.
  EXPECT_EQ(detect.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);

  // Stopping the relay ends the hanging probes: Identify fails and returns, and DetectClients can
  // then store its list and finish.
  f.relay.Stop();
  EXPECT_FALSE(identify.get().ok);
  EXPECT_EQ(detect.get().size(), 3u);
}

// A new pass (the page was reloaded while a plan was being made) does not
// wait for the abandoned call's download: the new Identify cancels it.
TEST(AppLock, ANewIdentifyCancelsTheNetworkWorkItWouldWaitFor) {
  Fixture f;
  f.Start("openai");
  App& a = f.A();
  ASSERT_TRUE(a.Identify(kKey).ok);
  f.relay.Set("default", fakerelay::Endpoint::Catalog, hang());
  auto prepare = std::async(std::launch::async, [&] { return a.Prepare({"codex"}, "default", ""); });
  ASSERT_TRUE(catalogRequested(f));
  auto again = std::async(std::launch::async, [&] { return a.Identify(kKey); });
  const bool answered = again.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // A future from std::async waits for its thread when destroyed. Should the new Identify be
  // stuck, the relay has to stop before the ASSERT leaves the test, or the test would hang instead
  // of failing.
  if (!answered) f.relay.Stop();
  ASSERT_TRUE(answered) << "the new Identify waited for the abandoned download";
  EXPECT_TRUE(again.get().ok);
  PrepareView abandoned = prepare.get();
  EXPECT_FALSE(abandoned.ok);
  EXPECT_EQ(a.Apply().error, "请先生成配置") << "nothing of the abandoned plan is left";
}

TEST(AppLock, DiagnosticsWaitsForARunningPrepare) {
  Fixture f;
  f.Start("openai");
  App& a = f.A();
  ASSERT_TRUE(a.Identify(kKey).ok);
  f.relay.Set("default", fakerelay::Endpoint::Catalog, hang());

  auto prepare = std::async(std::launch::async, [&] { return a.Prepare({"codex"}, "default", ""); });
  ASSERT_TRUE(catalogRequested(f)) << "the catalog is being downloaded";
  auto diagnostics = std::async(std::launch::async, [&] { return a.Diagnostics(); });
  // The timeout shows Diagnostics still waiting after 200 ms. The report checked below names the
  // failed Prepare, so it was written after that call had ended.
  EXPECT_EQ(diagnostics.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);

  f.relay.Stop();
  EXPECT_FALSE(prepare.get().ok);
  EXPECT_THAT(diagnostics.get(), HasSubstr("生成配置：失败"));
}

// Sixteen calls through the operation table at once, as the host makes them.
TEST(AppLock, SixteenOperationsAtOnce) {
  Fixture f;
  f.Start("openai");
  f.clipboard = kKey;
  auto a = NewApp(f.Caps());
  auto table = Operations(a);
  auto op = [&](const std::string& name) {
    auto it = table.find(name);
    if (it != table.end()) return it->second;
    ADD_FAILURE() << "no operation " << name;
    return host::Operation();
  };
  const std::vector<std::pair<std::string, nlohmann::json>> calls = {
      {"Identify", {kKey}},
      {"Init", nlohmann::json::array()},
      {"ReadClipboardKey", nlohmann::json::array()},
      {"OpenURL", {"https://quelto.com"}},
      {"CopyText", {"x"}},
      {"DetectClients", nlohmann::json::array()},
      {"RunningApps", nlohmann::json::array()},
      {"Prepare", {{"codex"}, "default", ""}},
      {"Apply", nlohmann::json::array()},
      {"HasBackup", nlohmann::json::array()},
      {"Restore", nlohmann::json::array()},
      {"Diagnostics", nlohmann::json::array()},
      {"CopyDiagnostics", nlohmann::json::array()},
      {"Identify", {kKey}},
      {"DetectClients", nlohmann::json::array()},
      {"Prepare", {{"codex"}, "cn", ""}},
  };
  ASSERT_EQ(calls.size(), 16u);
  // The count must equal the number of threads: each arrives once and then all go on together.
  // With a higher count they would wait for ever.
  std::latch start(static_cast<std::ptrdiff_t>(calls.size()));
  std::vector<std::thread> threads;
  // One slot per call, all made beforehand, so each thread writes only its own element and needs
  // no lock.
  std::vector<core::Result<nlohmann::json>> results(calls.size(), nlohmann::json());
  for (size_t i = 0; i < calls.size(); ++i) {
    // i is captured by value because the loop changes it while the threads run. The other captured
    // locals outlive the threads thanks to the join below.
    threads.emplace_back([&, i] {
      host::Operation fn = op(calls[i].first);
      start.arrive_and_wait();
      results[i] = fn(calls[i].second);
    });
  }
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < calls.size(); ++i) {
    // A value here means only that the operation ran. Its view may still say ok false, as when
    // Apply comes before any plan exists.
    EXPECT_TRUE(results[i].has_value()) << calls[i].first << ": " << results[i].error().Message();
  }
  // The App is still whole: a fresh pass works.
  EXPECT_TRUE(a->Identify(kKey).ok);
  EXPECT_TRUE(a->Prepare({"codex"}, "default", "").ok);
}

}  // namespace
}  // namespace app
