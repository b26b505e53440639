/*
 * Checks, on a simulated system, which clients the App lists for each kind of key and that no
 * running application is reported without a prepared plan. Each test fills the fake system, starts
 * the fixture with a scenario and then calls the App.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/app_fixture_test.hpp"
#include "app/operations.hpp"

namespace app {
namespace {

using ::testing::ElementsAre;
using testing::Fixture;
using ::testing::IsEmpty;
using testing::kKey;

std::vector<std::string> ids(const std::vector<detect::ClientInfo>& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c.ID);
  return out;
}

TEST(AppDetectClients, GeminiKeyAddsItsThreeClients) {
  struct Case {
    std::string scenario;
    std::vector<std::string> want;
  } cases[] = {
      {"", {"codex", "claude", "desktop"}},  // before any identification
      {"openai", {"codex", "claude", "desktop"}},
      {"gemini", {"codex", "claude", "desktop", "gemini", "antigravity", "pi"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    // A new fixture for each case keeps an earlier identification from affecting the next list.
    Fixture f;
    f.sys.onPath["gemini"] = "C:\\npm\\gemini.cmd";
    f.sys.versions["C:\\npm\\gemini.cmd"] = "0.9.0";
    f.Start(c.scenario);
    if (!c.scenario.empty()) {
      ASSERT_TRUE(f.A().Identify(kKey).ok);
    }
    auto list = f.A().DetectClients();
    EXPECT_EQ(ids(list), c.want);
    // Six entries occur only in the gemini case; index 3 is then "gemini", whose version comes
    // from the fake command above.
    if (list.size() == 6) {
      EXPECT_TRUE(list[3].Installed);
      EXPECT_EQ(list[3].Version, "0.9.0");
    }
  }
}

TEST(AppRunningApps, NothingPreparedNothingToCheck) {
  Fixture f;
  // Both applications are running, so the empty answers below come from the absent plan and not
  // from an empty process list.
  f.sys.processes = {{"claude.exe", "C:\\Users\\u\\AppData\\Local\\AnthropicClaude\\app-1.0.0\\claude.exe"},
                     {"Codex.exe", "C:\\Program Files\\WindowsApps\\OpenAI.Codex_26.1.2_x64\\Codex.exe"}};
  f.Start("anthropic");
  EXPECT_THAT(f.A().RunningApps(), IsEmpty());
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  EXPECT_THAT(f.A().RunningApps(), IsEmpty());
}

}  // namespace
}  // namespace app
