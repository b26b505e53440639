/*
 * Checks the text printPlan produces and how clients are chosen. The plan tests build changes by
 * hand, or let setup::Prepare build them, collect the output in a string and search it for text
 * that must or must not appear. Most print with the key masked and again with it shown, so that a
 * missing key proves masking and not merely an empty plan. The last test covers SelectClients and
 * DefaultClients, which decide the clients a plan is made for.
 */
#include "cli/plan_print.hpp"

#include <gtest/gtest.h>

#include "apply/apply_fakes_test.hpp"
#include "cli/choice.hpp"
#include "core/utf.hpp"
#include "gen/catalog.hpp"
#include "gen/json_string.hpp"
#include "gen/toml_string.hpp"
#include "merge/dotenv_editor.hpp"
#include "merge/json_string.hpp"
#include "testsupport/temp_dir.hpp"

namespace cli {
namespace {

// Masking keeps the first six and the last four characters, so this key is expected as
// "sk-abc******1234".
constexpr const char* kKey = "sk-abcdefghijklmnop1234";

// Every change gets the same path, which the expected headers below repeat; the kind is left at
// its default unless a test sets it.
apply::FileChange change(std::string label, apply::Mode mode, std::string after) {
  apply::FileChange c;
  c.Label = std::move(label);
  c.Path = "/h/.codex/x";
  c.Mode = mode;
  c.After = std::move(after);
  return c;
}

std::string print(const setup::Prepared& p, bool showKey) {
  std::string out;
  printPlan([&](std::string_view s) { out += s; }, p, kKey, showKey);
  return out;
}

TEST(PrintPlan, MasksTheKeyCutsTheCatalogAndSkipsBodiesThatDoNotWrite) {
  setup::Prepared p;
  p.Changes.push_back(
      change("Codex 登录凭证", apply::Mode::Create, std::string("{\"k\": \"") + kKey + "\"}\n"));
  // A change that does not write still prints its header and notes, but its body is skipped.
  auto unchanged = change("Codex 配置", apply::Mode::Unchanged, "model = \"x\"\n");
  unchanged.Notes = {"一条说明"};
  p.Changes.push_back(unchanged);
  p.Changes.push_back(change("Codex 模型目录", apply::Mode::Replace, std::string(10000, 'c')));
  apply::FileChange var = change("Antigravity API Key（用户环境变量）", apply::Mode::Create, kKey);
  // An environment change prints its body as one NAME=value line, built from EnvName and After.
  var.Kind = apply::ChangeKind::Env;
  var.EnvName = "AGY_LLM_GATEWAY_API_KEY";
  var.Path = apply::EnvDisplayPath(var.EnvName);
  p.Changes.push_back(var);

  std::string masked = print(p, false);
  EXPECT_EQ(masked.find(kKey), std::string::npos);
  EXPECT_NE(masked.find("\n===== Codex 登录凭证  [create]  /h/.codex/x\n{\"k\": \"sk-abc******1234\"}\n"),
            std::string::npos)
      << masked;
  // The blank line is the newline that opens the next header. Finding that header right after the
  // note shows that no body came between them.
  EXPECT_NE(masked.find("\n===== Codex 配置  [unchanged]  /h/.codex/x\n  注意： 一条说明\n\n====="),
            std::string::npos);
  EXPECT_NE(masked.find(std::string(600, 'c') + "\n…（共 10000 字节，省略）\n"), std::string::npos);
  // With the check above this fixes the cut at exactly 600 bytes: 600 letters in a row are found,
  // 601 are not.
  EXPECT_EQ(masked.find(std::string(601, 'c')), std::string::npos);
  EXPECT_NE(masked.find("AGY_LLM_GATEWAY_API_KEY=sk-abc******1234\n"), std::string::npos);

  std::string shown = print(p, true);
  EXPECT_NE(shown.find(std::string("AGY_LLM_GATEWAY_API_KEY=") + kKey + "\n"), std::string::npos);
}

TEST(PrintPlan, CatalogPreviewNeverSplitsACharacter) {
  // 599 bytes of ASCII, then three-byte characters: byte 600 is the first
  // byte of one, so the cut comes before it.
  std::string catalog = std::string(599, 'c');
  for (int i = 0; i < 100; ++i) catalog += "模";
  setup::Prepared p;
  p.Changes.push_back(change("Codex 模型目录", apply::Mode::Create, catalog));

  // The cut starts at index 600, which holds the second byte of the first three-byte character,
  // and steps back to 599. The total reported is that of the uncut body, 599 + 100 * 3 = 899
  // bytes.
  std::string out = print(p, false);
  EXPECT_TRUE(core::ValidUtf8(out));
  EXPECT_NE(out.find("\n" + std::string(599, 'c') + "\n…（共 899 字节，省略）\n"), std::string::npos) << out;
}

// A body over 64 KiB (a large Claude Code state file) is cut like the
// catalog; a key that begins before the cut is masked whole, not shown in
// part.
TEST(PrintPlan, CutsLargeBodiesWithoutShowingPartOfTheKey) {
  // Repeats the limit kBodyShown, which is local to plan_print.cpp, so the two values have to
  // change together.
  const size_t shown = 64 * 1024;
  // The quote and the key start ten bytes before the cut, which leaves room for the quote and nine
  // more characters. Masked, those nine are "sk-abc***". Cutting before masking would leave nine
  // characters of the key itself, which no longer match the whole key.
  std::string state = std::string(shown - 10, 's') + "\"" + kKey + "\"" + std::string(shown, 't');
  setup::Prepared p;
  p.Changes.push_back(change("Claude Code 首次启动引导", apply::Mode::Merge, state));
  p.Changes.push_back(change("Claude Code 配置", apply::Mode::Merge, std::string(shown, 'u')));

  std::string out = print(p, false);
  const std::string total = "\n…（共 " + std::to_string(state.size()) + " 字节，省略）\n";
  EXPECT_NE(out.find("\n" + std::string(shown - 10, 's') + "\"sk-abc***" + total), std::string::npos);
  // The mask leaves six characters in clear, so a seventh would mean that a piece of the key got
  // through.
  EXPECT_EQ(out.find("sk-abcd"), std::string::npos);
  // Exactly 64 KiB is not cut.
  EXPECT_TRUE(out.ends_with("\n" + std::string(shown, 'u')));
  EXPECT_EQ(out.find("共 65536 字节"), std::string::npos);

  std::string shownKey = print(p, true);
  // With the key shown, the cut falls at the same byte and the first nine characters of the key
  // appear as they are.
  EXPECT_NE(shownKey.find(std::string(shown - 10, 's') + "\"" + std::string(kKey).substr(0, 9) + total),
            std::string::npos);
}

// Every file the generators and merges write, for keys that each writer
// escapes its own way: the printed plan shows none of the key's forms, while
// the same plan with --show-key does show them (so the forms are real).
TEST(PrintPlan, MasksTheKeyInEveryFormTheWritersUse) {
  // The keys mix quotes, backslashes, line breaks, control characters, the separators U+2028 and
  // U+2029 and multi-byte text, which the writers may spell differently.
  const std::string keys[] = {
      "sk-\"q\"\\b<&>\t密-é0123456789é키",
      "sk-\"'`\nx\r0123456789",
      "sk-ctl\x01\x1f\x7f-0123456789",
      "sk-sep\u2028\u2029-0123456789",
  };
  for (const std::string& key : keys) {
    // Drops the first and last byte, so it may only be given a text that is still in its quotes.
    auto unquoted = [](std::string s) { return s.substr(1, s.size() - 2); };
    std::string dotenv = merge::DotenvValue(key);
    // A key that needs no quoting comes back unchanged; stripping it as well would lose two of its
    // own characters.
    if (dotenv != key) dotenv = unquoted(dotenv);
    const std::string forms[] = {key, unquoted(gen::jsonString(key)), unquoted(merge::jsonLiteral(key)),
                                 gen::EscapeTomlBasicString(key), dotenv};

    std::string masked, shown;
    // The output of both platforms is gathered in the same two strings. A form therefore has to
    // show up in only one of the plans, but has to be absent from both masked ones.
    for (const auto& [platform, clients] : {std::pair<std::string, std::vector<std::string>>{
                                                "gemini", {"gemini", "antigravity", "codex", "pi"}},
                                            {"anthropic", {"claude", "desktop"}}}) {
      testsupport::TempDir home;
      apply::Env env;
      // The temporary home and the recording store take the place of the user's own folder and
      // variables.
      env.Home = home.Str();
      env.UserEnv = std::make_shared<apply::testing::RecordingStore>();
      setup::Choice c;
      c.Key = key;
      c.Platform = platform;
      c.BaseURL = "https://api.example.test/v1";
      c.Clients = clients;
      c.Onboarding = true;
      c.GeminiModel = "gemini-2.5-pro";
      c.Catalog = *gen::ParseCatalogResponse(R"({"models":[{"slug":"gpt-5.1-codex"}]})");
      auto p = setup::Prepare(core::Context::Background(), nullptr, env, c);
      ASSERT_TRUE(p.has_value()) << p.error().Message();
      printPlan([&](std::string_view s) { masked += s; }, *p, key, false);
      printPlan([&](std::string_view s) { shown += s; }, *p, key, true);
    }
    for (const std::string& form : forms) {
      EXPECT_EQ(masked.find(form), std::string::npos) << "form [" << form << "] of key [" << key << "]";
      // Without this check the masked search could pass for a form that no writer produces.
      EXPECT_NE(shown.find(form), std::string::npos) << "form [" << form << "] of key [" << key << "]";
    }
  }
}

// With a single candidate the option is ignored, so "claude" still yields codex. With several, an
// empty option picks the first candidate; otherwise the text is split at commas and trimmed,
// keeping the typed order and empty pieces, as "pi,,codex " shows.
TEST(SelectClients, ClientsOptionOnlyChoosesAmongSeveral) {
  struct Case {
    std::vector<std::string> candidates;
    std::string clients;
    std::vector<std::string> want;
  } cases[] = {
      {{"claude", "desktop"}, "desktop", {"desktop"}},
      {{"claude", "desktop"}, "claude, desktop", {"claude", "desktop"}},
      {{"claude", "desktop"}, "", {"claude"}},
      {{"codex"}, "claude", {"codex"}},
      {{"gemini", "antigravity", "codex", "pi"}, "pi,,codex ", {"pi", "", "codex"}},
      {{}, "codex", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SelectClients(c.candidates, c.clients), c.want) << c.clients;
  EXPECT_EQ(DefaultClients("gemini"), (std::vector<std::string>{"gemini", "antigravity", "codex", "pi"}));
  // An unknown platform has no clients.
  EXPECT_TRUE(DefaultClients("grok").empty());
}

}  // namespace
}  // namespace cli
