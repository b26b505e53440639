/*
 * Checks the narrowing of a group's clients by a key's restrictions, the agreement between the
 * client table and the known groups, and the texts that explain an identification. The first two
 * run against the real client table, so a change to its rows, their order or their signatures can
 * change the expected lists. The last one builds an Identity by hand and alters it step by step,
 * so its checks depend on their order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "clients/table.hpp"
#include "gen/platform.hpp"
#include "setup/clients.hpp"
#include "setup/identify.hpp"

namespace setup {
namespace {

using Clients = std::vector<std::string>;

// With custom set, an empty list is still an allow-list and refuses every client; without it, an
// empty list means no allow-list.
api::ClientSupport allowed(Clients list, bool custom = false) {
  api::ClientSupport s;
  s.AllowedClients = std::move(list);
  s.HasCustomAllowedClients = custom;
  return s;
}

// The allow-list stays empty because isClientSupported reads the block-list only when no
// allow-list applies.
api::ClientSupport blocked(Clients list) {
  api::ClientSupport s;
  s.BlockedClients = std::move(list);
  return s;
}

TEST(ClientsForSupport, RestrictionsNarrowTheGroupsClients) {
  api::ClientSupport claudeOnly;
  claudeOnly.ClaudeCodeOnly = true;
  struct Case {
    const char* name;
    std::string platform;
    bool confident;
    std::optional<api::ClientSupport> support;
    // One entry can decide several clients: "Claude_Code " is trimmed and compared without case,
    // and keeps both claude and desktop, while blocking "cli" removes gemini and codex from the
    // gemini group's four.
    Clients want;
  } cases[] = {
      {"gemini group, no restrictions",
       "gemini",
       true,
       std::nullopt,
       {"gemini", "antigravity", "codex", "pi"}},
      {"not confident", "openai", false, std::nullopt, {}},
      {"other platform", "grok", true, std::nullopt, {}},
      {"allow-list entry with case and blank",
       "anthropic",
       true,
       allowed({"Claude_Code "}),
       {"claude", "desktop"}},
      {"allow-list without the group's clients", "anthropic", true, allowed({"codex"}), {}},
      {"custom allow-list with no entries", "gemini", true, allowed({}, true), {}},
      {"allow-list refuses pi (no preset key)",
       "gemini",
       true,
       allowed({"gemini_cli", "codex"}),
       {"gemini", "codex"}},
      {"block entry inside a signature", "gemini", true, blocked({"Gemini"}), {"antigravity", "codex", "pi"}},
      {"block entry shared by two signatures", "gemini", true, blocked({"cli"}), {"antigravity", "pi"}},
      {"block entry containing a signature", "openai", true, blocked({"my-codex-fork"}), {}},
      {"empty block entries are skipped", "openai", true, blocked({"  ", ""}), {"codex"}},
      {"claude code only", "gemini", true, claudeOnly, {}},
      {"claude code only on its own group", "anthropic", true, claudeOnly, {"claude", "desktop"}},
  };
  for (const auto& c : cases) {
    auto got = ClientsForSupport(c.platform, c.confident, c.support);
    // Vectors compare element by element, so the order of the clients is checked as well.
    EXPECT_EQ(got.clients, c.want) << c.name;
    EXPECT_EQ(got.reason, c.want.empty() ? std::string(kUnsupportedGroup) : "") << c.name;
  }
}

// The table knows groups only by their texts: a misspelt group in a row
// would leave the client offered by no group at all.
TEST(ClientsFor, EveryClientIsOfferedByAKnownGroup) {
  for (const clients::Client& c : clients::All()) {
    for (const clients::Offer& o : c.Offers) {
      EXPECT_TRUE(gen::Valid(o.Group)) << c.Id << " " << o.Group;
      // Passing true matters: an unconfident platform gives an empty list, and the search below
      // would fail for each client.
      auto list = ClientsFor(o.Group, true).clients;
      EXPECT_NE(std::find(list.begin(), list.end(), c.Id), list.end()) << c.Id;
    }
  }
}

TEST(Identity, InferenceAndGeminiBasisTexts) {
  Identity id;
  id.Models = {"gpt-5", "claude-sonnet-4-6", "unknown-x"};
  // The third model belongs to no counted group but is still part of the total of 3. The expected
  // text puts openai first although anthropic is given first here.
  id.Counts = {{"anthropic", 1}, {"openai", 1}};
  EXPECT_EQ(id.InferenceBasis(), "模型 3 个：openai×1 anthropic×1（推断，不确定）");
  // Only the counts go, so the total stays 3 while the text reports no recognisable model name.
  id.Counts.clear();
  id.Confident = true;
  EXPECT_EQ(id.InferenceBasis(), "模型 3 个：没有可识别的模型名（确定）");
  // Confident is still true, yet the text now names the server as the source instead of calling
  // the result certain. The allowed clients follow as written, with the capital in "Codex" kept.
  id.PlatformFromServer = true;
  id.Usage = api::Usage{};
  id.Usage->ClientSupport = allowed({"claude_code", "Codex"});
  EXPECT_EQ(id.InferenceBasis(),
            "模型 3 个：没有可识别的模型名（服务端返回）；允许客户端：claude_code、Codex");

  // No Gemini platform or models have been set yet, so the text must be empty.
  EXPECT_EQ(id.GeminiBasis(), "");
  id.Platform = "gemini";
  // imagen-4 is in Models but not in GeminiModels, which is what puts it among the excluded names
  // below.
  id.Models = {"gemini-2.5-pro", "imagen-4"};
  id.GeminiModels = {"gemini-2.5-pro"};
  id.GeminiDefault = "gemini-2.5-pro";
  std::string basis = id.GeminiBasis();
  // rfind with position 0 can match only at the start, so this checks a prefix and leaves the
  // wording after the opening bracket free.
  EXPECT_EQ(basis.rfind("Gemini CLI 候选模型 1 个，默认 gemini-2.5-pro；排除不能对话的：imagen-4（", 0), 0u)
      << basis;
}

}  // namespace
}  // namespace setup
