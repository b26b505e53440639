/*
 * Tests the config.toml merge from input text to output text: hand-written files go through
 * MergeToml, and the result is compared with exact text, fragments or error messages. codexFor
 * builds generator output from fixed inputs and merge passes its template and edits on together,
 * while other tests hand in small edit lists to try one kind of edit at a time. Several tests
 * merge their own result again and expect no further change. verifyToml, lookup and sameValue are
 * also called directly, so that they are tested on inputs the editor would not produce.
 */
#include "merge/toml_merge.hpp"

#include <gtest/gtest.h>

#include "gen/codex.hpp"
#include "merge/toml_doc.hpp"
#include "merge/toml_lookup.hpp"

namespace merge {
namespace {

// A hand-edited config.toml with everything users keep there.
const char* const kUserConfig = R"(# Codex settings, edited by hand
model = "o3"   # my favourite
approval_policy = "on-request"
model_reasoning_effort = "high"
notify = [
  "notify-send",
  "Codex [done]",  # a bracket in a string ]
]
instructions = """
Be careful with "quotes", ""double"" ones and [brackets] {too}.
model = "not a key"
[not.a.table]
"""
literal_path = '''C:\Users\me\[x] "q" '''
tui = { theme = "dark", keys = { quit = "q" } }

[profiles.fast]
model = "gpt-fast"
model_provider = "OpenAI"

[mcp_servers.docs]
command = "npx"
args = ["-y", "docs-server", "--flag=\"x\""]
env = { "API_TOKEN" = "t#1" }

	[model_providers.OpenAI] # kept header comment
	name = "Old"
	# an old note
	base_url = "https://old.example/v1"

# about features
[features]
web_search = true

[[skills]]
name = "one"
model = "in-array"

[[skills]]
name = "two"
)";

// The unchanged middle of kUserConfig, shared by the expected results.
const char* const kUserMiddle = R"(notify = [
  "notify-send",
  "Codex [done]",  # a bracket in a string ]
]
instructions = """
Be careful with "quotes", ""double"" ones and [brackets] {too}.
model = "not a key"
[not.a.table]
"""
literal_path = '''C:\Users\me\[x] "q" '''
tui = { theme = "dark", keys = { quit = "q" } }
)";

// The raw string opens with a line feed, which is the blank line between the last top-level key
// and [profiles.fast]. Root keys that the merge adds belong before that blank line, so the
// expected text puts them between kUserMiddle and this piece.
const char* const kUserProfiles = R"(
[profiles.fast]
model = "gpt-fast"
model_provider = "OpenAI"

[mcp_servers.docs]
command = "npx"
args = ["-y", "docs-server", "--flag=\"x\""]
env = { "API_TOKEN" = "t#1" }
)";

// The platform decides which provider and edits come back. The quote in the key and the
// backslashes in the catalog path are there to make the generator escape its values, so the
// expected texts below contain \" and doubled backslashes.
gen::CodexOutput codexFor(const char* platform) {
  gen::Inputs in;
  in.Key = "sk-test\"key";
  in.Platform = platform;
  in.BaseURL = "https://relay.example/v1";
  in.CatalogPath = "C:\\Users\\me\\.codex\\codex-models.json";
  return gen::GenerateCodex(in);
}

// Template and edits must come from the same generator run, because verifyToml compares the merged
// values with the template.
core::Result<std::string> merge(std::string_view present, const gen::CodexOutput& out) {
  return MergeToml(present, out.ConfigTOML, out.Edits);
}

// Covers edits in place, removal and insertion in one file. The model line is rewritten where it
// stands and loses its comment, the effort line goes, and missing root keys land after tui, before
// the first header. The model entries inside the multi-line string, [profiles.fast] and [[skills]]
// must not be taken for the top-level one. The provider table keeps its indented header and
// comment but gets a new body.
TEST(MergeToml, OpenAIShapeKeepsEveryUserLine) {
  auto out = codexFor("openai");
  auto got = merge(kUserConfig, out);
  ASSERT_TRUE(got.has_value()) << got.error().Message();
  // The first piece is a std::string because the plus sign cannot join two character pointers;
  // each later piece is then appended to a string.
  std::string want = std::string("# Codex settings, edited by hand\n") +
                     "model = \"gpt-6-astra\"\n"
                     "approval_policy = \"on-request\"\n" +
                     kUserMiddle +
                     "model_provider = \"OpenAI\"\n"
                     "review_model = \"gpt-6-astra\"\n"
                     "disable_response_storage = true\n"
                     "model_catalog_json = \"C:\\\\Users\\\\me\\\\.codex\\\\codex-models.json\"\n"
                     "network_access = \"enabled\"\n"
                     "windows_wsl_setup_acknowledged = true\n" +
                     kUserProfiles +
                     "\n"
                     "\t[model_providers.OpenAI] # kept header comment\n"
                     "name = \"OpenAI\"\n"
                     "base_url = \"https://relay.example/v1\"\n"
                     "wire_api = \"responses\"\n"
                     "supports_websockets = true\n"
                     "requires_openai_auth = true\n"
                     "\n"
                     "# about features\n"
                     "[features]\n"
                     "web_search = true\n"
                     "goals = true\n"
                     "\n"
                     "[[skills]]\n"
                     "name = \"one\"\n"
                     "model = \"in-array\"\n"
                     "\n"
                     "[[skills]]\n"
                     "name = \"two\"\n";
  EXPECT_EQ(*got, want);

  // A second run finds its own keys and tables already there. It must rewrite them in place with
  // the same bytes, not append them again or add blank lines.
  auto again = merge(*got, out);
  ASSERT_TRUE(again.has_value()) << again.error().Message();
  EXPECT_EQ(*again, *got);
}

// Here the provider is one the user's file does not have, so its table is appended at the end
// instead of replacing [model_providers.OpenAI].
TEST(MergeToml, RoutedShapeAppendsItsProviderAndDropsTheEffort) {
  auto out = codexFor("gemini");
  auto got = merge(kUserConfig, out);
  ASSERT_TRUE(got.has_value()) << got.error().Message();
  // The two model values are read from the edit list, so this test does not pin the model name. It
  // does depend on the list order: index 1 must be model and index 2 review_model.
  std::string head = std::string("# Codex settings, edited by hand\n") +
                     "model = " + out.Edits.RootKeys[1].Value + "\napproval_policy = \"on-request\"\n" +
                     kUserMiddle +
                     "model_provider = \"sub2api\"\nreview_model = " + out.Edits.RootKeys[2].Value + "\n";
  // Only the start of the file is compared, up to review_model. Root keys that may follow it are
  // left to the check inside MergeToml.
  EXPECT_EQ(got->substr(0, head.size()), head);
  EXPECT_EQ(got->find("model_reasoning_effort"), std::string::npos);
  // The old OpenAI provider is the user's now and stays as written.
  EXPECT_NE(got->find("\tname = \"Old\"\n\t# an old note\n"), std::string::npos);
  std::string tail = "[[skills]]\nname = \"two\"\n\n[model_providers.sub2api]\n";
  // The appended body must be the generator's lines word for word and in their order, with one
  // line feed after each.
  for (const auto& line : out.Edits.Tables[0].Lines) tail += line + "\n";
  // Without this guard a shorter result would make the subtraction below wrap around, and substr
  // would throw instead of reporting a failed test.
  ASSERT_GE(got->size(), tail.size());
  EXPECT_EQ(got->substr(got->size() - tail.size()), tail);
  // The quote inside the key must still be escaped in the merged text, or it would end the TOML
  // string early.
  EXPECT_NE(got->find("\"Bearer sk-test\\\"key\""), std::string::npos);

  auto again = merge(*got, out);
  ASSERT_TRUE(again.has_value()) << again.error().Message();
  EXPECT_EQ(*again, *got);
}

// None of these inputs holds a value the edits do not own, so the merged file must equal the
// template as a whole. That also shows that the edit lists carry everything the template has. The
// last input ends without a line feed and has goals = false, which must become true.
TEST(MergeToml, EmptyOrMinimalFilesGetTheGeneratedValues) {
  auto out = codexFor("openai");
  for (std::string present : {"", "\n\n", "# only a comment", "[features]\ngoals = false"}) {
    auto got = merge(present, out);
    ASSERT_TRUE(got.has_value()) << present << ": " << got.error().Message();
    EXPECT_EQ(got->back(), '\n');
    auto parsed = parseTomlTable(*got);
    auto want = parseTomlTable(out.ConfigTOML);
    ASSERT_TRUE(parsed.has_value() && want.has_value());
    // Parsed tables are compared because the merged text may order and space its lines differently
    // from the template.
    EXPECT_TRUE(sameValue(&*parsed, &*want)) << *got;
    auto again = merge(*got, out);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *got);
  }
  auto fresh = merge("", out);
  ASSERT_TRUE(fresh.has_value());
  // The 26 characters are the whole first line with its line feed: 14 for the key, 3 for the
  // equals sign with its blanks, 8 for the quoted value and 1 for the line end. An empty file
  // therefore starts with a key, not with a blank line.
  EXPECT_EQ(fresh->substr(0, 26), "model_provider = \"OpenAI\"\n");
  // One blank line must separate the last root key from the first appended table.
  EXPECT_NE(fresh->find("windows_wsl_setup_acknowledged = true\n\n[model_providers.OpenAI]\n"),
            std::string::npos);
}

// With no edits, verifyToml still compares every value with the present text, while the empty
// template parses to an empty table. Comments and repeated blank lines must survive as they are.
TEST(MergeToml, NoEditsGivesTheTextBackWithAFinalLineFeed) {
  for (std::string present : {"a = 1", "a = 1\n", "# c\n\n\na = 1\n\n"}) {
    auto got = MergeToml(present, "", {}, {}, {}, {});
    ASSERT_TRUE(got.has_value());
    // A line feed is added only where it is missing: "a = 1" gains one, and the text that ends in
    // two stays at two.
    EXPECT_EQ(*got, present.back() == '\n' ? present : present + "\n");
  }
}

TEST(MergeToml, ReportsEachFailureWithItsMessage) {
  struct Case {
    std::string name, present, config;
    gen::KVList root;
    std::vector<std::string> remove;
    std::vector<gen::TomlTable> tables;
    TomlTableKeys tableKeys;
    // Compared as a beginning, since the parser's own description follows the fixed part in the
    // parse failures.
    std::string prefix;
    // Says whether ErrTomlStructure is found in the error, which separates the editor's failures
    // from those of the parser and the checks.
    bool structural;
  } cases[] = {
      {"present text is not TOML",
       "a = [1,\n",
       "",
       {},
       {},
       {},
       {},
       "原 config.toml 不是合法的 TOML：",
       false},
      {"duplicate key is not TOML",
       "a = 1\na = 2\n",
       "",
       {},
       {},
       {},
       {},
       "原 config.toml 不是合法的 TOML：",
       false},
      {"editor re-parse fails",
       "a = 1\n",
       "b = 1",
       {{"b", "\"open"}},
       {},
       {},
       {},
       "config.toml 结构无法识别: 第 2 行字符串没有闭合",
       true},
      {"template does not parse", "a = 1\n", "b = ", {{"b", "1"}}, {}, {}, {}, "生成的模板无法解析：", false},
      {"merged text does not parse",
       "features = 1\n",
       "[features]\ngoals = true",
       {},
       {},
       {},
       {{"features", {{"goals", "true"}}}},
       "合并后的 config.toml 无法解析：",
       false},
      {"root key differs",
       "a = 1\n",
       "model = \"y\"",
       {{"model", "\"x\""}},
       {},
       {},
       {},
       "合并校验失败：model",
       false},
      {"dotted root key is not removed", "a.b = 1\n", "", {}, {"a"}, {}, {}, "合并校验失败：a 未删除", false},
      {"table key differs",
       "",
       "[features]\ngoals = false",
       {},
       {},
       {},
       {{"features", {{"goals", "true"}}}},
       "合并校验失败：[features] goals",
       false},
  };
  for (const auto& c : cases) {
    auto got = MergeToml(c.present, c.config, c.root, c.remove, c.tables, c.tableKeys);
    ASSERT_FALSE(got.has_value()) << c.name << ": " << *got;
    const std::string& msg = got.error().Message();
    EXPECT_TRUE(msg.starts_with(c.prefix)) << c.name << ": " << msg;
    EXPECT_EQ(got.error().Is(ErrTomlStructure()), c.structural) << c.name;
  }
}

// The same two edits are applied to files that spell p.o and features as headers, dotted keys or
// inline tables, and the result must keep the user's spelling. Replacing p.o drops its old
// members, including dotted or inline ones such as extra, but a sub-table with its own header
// stays. Setting features.goals leaves the neighbours alone. Where both tables are new, [p.o]
// comes first because tables are applied before tableKeys.
TEST(MergeToml, EditsTablesInTheShapeTheUserWroteThem) {
  // Template for all cases. Its values must agree with the two edit lists below, or verifyToml
  // would refuse each merge.
  const std::string config = "[p.o]\nname = \"O\"\nurl = \"u\"\n[features]\ngoals = true";
  const std::vector<gen::TomlTable> tables = {{"p.o", {"name = \"O\"", "url = \"u\""}}};
  const TomlTableKeys keys = {{"features", {{"goals", "true"}}}};
  struct Case {
    std::string name, present, want;
  } cases[] = {
      {"a sub-table of a replaced table stays",
       "[p.o]\nname = \"old\"\nenv_key = \"K\"\n\n[p.o.query_params]\napi-version = \"1\"\n\n[mcp.docs]\ncmd "
       "= \"x\"\n",
       "[p.o]\nname = \"O\"\nurl = \"u\"\n\n[p.o.query_params]\napi-version = \"1\"\n\n[mcp.docs]\ncmd = "
       "\"x\"\n"
       "\n[features]\ngoals = true\n"},
      {"only the sub-table has a header", "[p.o.query_params]\nv = 1\n",
       "[p.o.query_params]\nv = 1\n\n[p.o]\nname = \"O\"\nurl = \"u\"\n\n[features]\ngoals = true\n"},
      {"dotted keys at the top level",
       "features.goals = false # off\nfeatures.web = true\np.o.name = \"old\"\np.o.extra.v = 1\np.x = 2\n",
       "features.goals = true\nfeatures.web = true\np.o.name = \"O\"\np.o.url = \"u\"\np.x = 2\n"},
      {"dotted keys under the parent's header",
       "[p]\n  o.name = \"old\" # mine\n  x = 1\n  o.url = \"old\"\n[features]\nweb = true\n",
       "[p]\n  o.name = \"O\"\n  o.url = \"u\"\n  x = 1\n[features]\nweb = true\ngoals = true\n"},
      {"a new key beside dotted ones", "features.web = true\n[p.o]\nname = \"x\"\n",
       "features.web = true\nfeatures.goals = true\n[p.o]\nname = \"O\"\nurl = \"u\"\n"},
      {"inline tables",
       "features = { web = true } # mine\n[p]\no = { name = \"old\", extra = { v = 1 } }\nx = 1\n",
       "features = { web = true, goals = true } # mine\n[p]\no = { name = \"O\", url = \"u\" }\nx = 1\n"},
      {"inline tables inside inline tables",
       "p = { o = { name = \"old\" }, x = { y = \"}\" } }\nfeatures = {}\n",
       "p = { o = { name = \"O\", url = \"u\" }, x = { y = \"}\" } }\nfeatures = { goals = true }\n"},
      {"a quoted key holding a dot is one key, not a path", "\"features.goals\" = 1\n[p]\n\"o.name\" = 2\n",
       "\"features.goals\" = 1\n[p]\n\"o.name\" = 2\n\n[p.o]\nname = \"O\"\nurl = \"u\"\n\n[features]\ngoals "
       "= true\n"},
      {"an empty parent table stays, before the table we add", "[p]\n # c\n",
       "[p]\n # c\n\n[p.o]\nname = \"O\"\nurl = \"u\"\n\n[features]\ngoals = true\n"},
      {"an empty table gets our key", "[features]\n",
       "[features]\ngoals = true\n\n[p.o]\nname = \"O\"\nurl = \"u\"\n"},
      {"an inline parent without the table",
       "p = { x = [1, { y = 2 }] }\nfeatures = { goals = false, web = 'a,b' }\n",
       "p = { x = [1, { y = 2 }], o = { name = \"O\", url = \"u\" } }\nfeatures = { goals = true, web = "
       "'a,b' }\n"},
  };
  for (const auto& c : cases) {
    auto got = MergeToml(c.present, config, {}, {}, tables, keys);
    ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error().Message();
    EXPECT_EQ(*got, c.want) << c.name;
    auto again = MergeToml(*got, config, {}, {}, tables, keys);
    // The fallback text turns a failed second merge into an ordinary mismatch, where reading the
    // value directly would not be valid.
    EXPECT_EQ(again.value_or("<failed>"), *got) << c.name;
  }
}

// Combines two shapes: a provider with a sub-table under its own header, and features written as a
// dotted key. The provider body is replaced while query_params, the server and the profile must
// remain.
TEST(MergeToml, RealConfigWithQueryParamsAndDottedFeaturesKeepsEveryUserTable) {
  const std::string present =
      "model = \"o3\"\nfeatures.web_search = true\n\n"
      "[model_providers.OpenAI]\nname = \"Azure\"\nbase_url = \"https://me.openai.azure.com/openai\"\n\n"
      "[model_providers.OpenAI.query_params]\napi-version = \"2025-04-01-preview\"\n\n"
      "[mcp_servers.docs]\ncommand = \"npx\"\n\n[profiles.fast]\nmodel = \"gpt-fast\"\n";
  auto out = codexFor("openai");
  auto got = merge(present, out);
  ASSERT_TRUE(got.has_value()) << got.error().Message();
  // Each fragment spans neighbouring lines, so it checks position as well as presence: goals has
  // to follow web_search directly, in dotted form.
  for (const char* kept :
       {"features.web_search = true\nfeatures.goals = true\n",
        "[model_providers.OpenAI.query_params]\napi-version = \"2025-04-01-preview\"\n",
        "[mcp_servers.docs]\ncommand = \"npx\"\n", "[profiles.fast]\nmodel = \"gpt-fast\"\n"}) {
    EXPECT_NE(got->find(kept), std::string::npos) << kept << "\n" << *got;
  }
  // A [features] header would define a table that the dotted key has already created, which TOML
  // forbids.
  EXPECT_EQ(got->find("[features]"), std::string::npos) << *got;
}

// The merged texts are written by hand, so damage the editor would not cause can be shown to the
// check. A difference is named at the highest level that is missing: losing [mcp.docs] reports
// mcp, while a changed y reports the full path p.o.extra.y. A member that exists only in the
// merged text, such as z, is reported too.
TEST(VerifyToml, OurKeysHaveOurValuesAndEveryOtherValueIsUnchanged) {
  const std::string config = "model = \"m\"\n[p.o]\nx = 2\n[features]\ngoals = true";
  const gen::KVList root = {{"model", "\"m\""}};
  const std::vector<gen::TomlTable> tables = {{"p.o", {"x = 2"}}};
  const TomlTableKeys keys = {{"features", {{"goals", "true"}}}};
  // Here x is a member the edits own, old belongs to the replaced body and may vanish, and extra
  // may vanish or stay but must not change. The table mcp has no edit and has to stay equal.
  const std::string present =
      "model = \"old\"\n[p.o]\nx = 1\nold = true\n[p.o.extra]\ny = 2\n[mcp.docs]\ncmd = \"npx\"\n";
  struct Case {
    std::string name, merged, error;  // error "" for a merge that verifies
  } cases[] = {
      {"sub-table kept, old body member gone",
       "model = \"m\"\n[p.o]\nx = 2\n[p.o.extra]\ny = 2\n[mcp.docs]\ncmd = \"npx\"\n[features]\ngoals = "
       "true\n",
       ""},
      {"features as an inline table",
       "model = \"m\"\nfeatures = { goals = true }\n[p.o]\nx = 2\n[p.o.extra]\ny = 2\n[mcp.docs]\ncmd = "
       "\"npx\"\n",
       ""},
      {"a server lost", "model = \"m\"\n[p.o]\nx = 2\n[p.o.extra]\ny = 2\n[features]\ngoals = true\n",
       "合并校验失败：mcp 被改动"},
      {"a sub-table changed",
       "model = \"m\"\n[p.o]\nx = 2\n[p.o.extra]\ny = 3\n[mcp.docs]\ncmd = \"npx\"\n[features]\ngoals = "
       "true\n",
       "合并校验失败：p.o.extra.y 被改动"},
      {"a stray member in our table",
       "model = \"m\"\n[p.o]\nx = 2\nz = 1\n[p.o.extra]\ny = 2\n[mcp.docs]\ncmd = \"npx\"\n[features]\ngoals "
       "= true\n",
       "合并校验失败：p.o.z 被改动"},
      {"a new user-looking key",
       "model = \"m\"\nx = 1\n[p.o]\nx = 2\n[mcp.docs]\ncmd = \"npx\"\n[features]\ngoals = true\n",
       "合并校验失败：x 被改动"},
      {"our table key missing", "model = \"m\"\n[p.o]\nx = 2\n[mcp.docs]\ncmd = \"npx\"\n",
       "合并校验失败：[features] goals"},
  };
  for (const auto& c : cases) {
    // Owned values are checked before the rest is compared, so the missing goals is reported as
    // [features] goals and not as a changed value.
    auto got = verifyToml(c.merged, config, present, root, {}, tables, keys);
    EXPECT_EQ(got ? std::string() : got.error().Message(), c.error) << c.name;
  }
}

TEST(MergeToml, ParserErrorsNameTheirLine) {
  auto got = MergeToml("a = 1\nb = \n", "", {}, {}, {}, {});
  ASSERT_FALSE(got.has_value());
  EXPECT_NE(got.error().Message().find("第 2 行"), std::string::npos) << got.error().Message();
  // The parser's error must stay reachable as the cause, not just as part of the message text.
  ASSERT_NE(got.error().Cause(), nullptr);

  // Columns count the characters of the line as the user wrote it.
  for (const auto& [text, where] : std::vector<std::pair<std::string, std::string>>{
           {"a = \"ab\" x\n", "（第 1 行第 10 列）"},
           {"a = \"жж\" x\n", "（第 1 行第 10 列）"},
           {"a = 1\n# Привет\nb = \"é ё\" x\n", "（第 3 行第 11 列）"},
           {"a = \"中\U0001F600\" x\n", "（第 1 行第 10 列）"},
           {"[Ж]\n", "saw 'Ж'（第 1 行第 2 列）"},  // the character as written, not its rewritten form
       }) {
    auto bad = MergeToml(text, "", {}, {}, {}, {});
    ASSERT_FALSE(bad.has_value()) << text;
    EXPECT_TRUE(bad.error().Message().ends_with(where)) << bad.error().Message();
  }
}

TEST(MergeToml, StructureErrorsPassThroughUnchanged) {
  // Valid TOML with a leading byte-order mark: the editor cannot classify line 1.
  auto got = MergeToml("\xEF\xBB\xBFmodel = \"a\"\n", "model = \"b\"", {{"model", "\"b\""}}, {}, {}, {});
  ASSERT_FALSE(got.has_value());
  // Full equality, not a prefix test, shows that MergeToml put no words of its own before the
  // editor's message.
  EXPECT_EQ(got.error().Message(), "config.toml 结构无法识别: 第 1 行");
  EXPECT_TRUE(got.error().Is(ErrTomlStructure()));
}

TEST(MergeToml, ArrayOfTablesNamedLikeARequestedTableIsNotThatTable) {
  // [[features]] is not [features]: appending [features] cannot be valid TOML.
  auto got = MergeToml("[[features]]\ngoals = false\n", "[features]\ngoals = true", {}, {}, {},
                       {{"features", {{"goals", "true"}}}});
  ASSERT_FALSE(got.has_value());
  // This wording belongs to verifyToml, so the editor did append the table and the parse of the
  // merged text caught the clash.
  EXPECT_TRUE(got.error().Message().starts_with("合并后的 config.toml 无法解析：")) << got.error().Message();
}

// The map sorts alpha before zeta although zeta is listed first, while k stays ahead of j because
// pairs keep their list order. The template's own table order has no effect, since only parsed
// values are compared.
TEST(MergeToml, TableKeysGoInAscendingTableOrder) {
  TomlTableKeys keys{{"zeta", {{"k", "1"}}}, {"alpha", {{"k", "2"}, {"j", "3"}}}};
  auto got = MergeToml("x = 0\n", "[zeta]\nk = 1\n[alpha]\nk = 2\nj = 3", {}, {}, {}, keys);
  ASSERT_TRUE(got.has_value()) << got.error().Message();
  EXPECT_EQ(*got, "x = 0\n\n[alpha]\nk = 2\nj = 3\n\n[zeta]\nk = 1\n");
}

TEST(MergeToml, UnusualCharactersNeverTripTheParser) {
  // Characters where the parser tests for blanks or expects a key.
  const std::string valid =
      "# Привет、世界\n"
      "note = \"\"\"first \\\n   été «x» 「y」\"\"\"\n"
      "name = 'Иван'\n";
  auto got = MergeToml(valid, "model = \"m\"", {{"model", "\"m\""}}, {}, {}, {});
  ASSERT_TRUE(got.has_value()) << got.error().Message();
  // The characters are rewritten only in the copy given to the parser. The editor works on the
  // original text, so the user's bytes must come back unchanged.
  EXPECT_EQ(*got, valid + "model = \"m\"\n");

  // These put characters where a key, a value or the end of a line is expected, or after a
  // backslash as an unknown escape. They must give an ordinary parse error.
  for (std::string bad : {"é = 1\n", "a = 「x」\n", "a = 1 ÿ\n", "a = \"\"\"\\é\"\"\"\n", "[Ж]\n", "[!]\n",
                          "[[ ?]]\n", "x = { ! = 1 }\n"}) {
    auto err = MergeToml(bad, "", {}, {}, {}, {});
    ASSERT_FALSE(err.has_value()) << bad;
    EXPECT_TRUE(err.error().Message().starts_with("原 config.toml 不是合法的 TOML："))
        << err.error().Message();
    // U+10FFFD is the marker put before a rewritten character. It must not show up in a message,
    // where the user's own character belongs.
    EXPECT_EQ(err.error().Message().find("\U0010FFFD"), std::string::npos) << err.error().Message();
  }

  // Before parsing, é becomes U+10FFFD followed by U+F00E9, which is exactly what the second text
  // already contains. Its own U+10FFFD is doubled, giving three characters, so the two values stay
  // different.
  auto plain = parseTomlTable("a = \"é\"");
  auto lookalike = parseTomlTable("a = \"\U0010FFFD\U000F00E9\"");
  ASSERT_TRUE(plain && lookalike);
  EXPECT_FALSE(sameValue(&*plain, &*lookalike));
}

// Inline tables and headers are walked alike. The walk gives null at an array of tables (arr.x)
// and when a path goes on below a string (s.v.w).
TEST(TomlLookup, WalksTablesOnly) {
  auto t = parseTomlTable("a = { b = { c = 1 } }\n[[arr]]\nx = 1\n[s]\nv = \"t\"\n");
  ASSERT_TRUE(t.has_value());
  ASSERT_NE(lookup(*t, "a.b.c"), nullptr);
  EXPECT_EQ(lookup(*t, "a.b.c")->value<int64_t>(), 1);
  EXPECT_TRUE(lookup(*t, "a.b")->is_table());
  EXPECT_EQ(lookup(*t, "a.x"), nullptr);
  EXPECT_EQ(lookup(*t, "arr.x"), nullptr);
  EXPECT_EQ(lookup(*t, "s.v.w"), nullptr);
  EXPECT_EQ(lookup(*t, "missing"), nullptr);
}

// Key order, quote style, line breaks inside arrays and dotted against inline spelling do not
// count, so a equals b.
TEST(TomlLookup, SameValueComparesParsedValues) {
  auto a = parseTomlTable("x = 'q'\ny = [1, 2]\nz = { k = 1.5 }\nd = 1979-05-27T07:32:00Z\n");
  auto b = parseTomlTable("z.k = 1.5\ny = [ 1,\n 2 ]\nx = \"q\"\nd = 1979-05-27T07:32:00Z\n");
  auto c = parseTomlTable("x = 'q'\ny = [1, 2]\nz = { k = 1 }\nd = 1979-05-27T07:32:00Z\n");
  ASSERT_TRUE(a && b && c);
  EXPECT_TRUE(sameValue(&*a, &*b));
  EXPECT_FALSE(sameValue(&*a, &*c));  // 1.5 against the integer 1
  EXPECT_TRUE(sameValue(nullptr, nullptr));
  // A value against an absent one is unequal, which is how verifyToml notices a lost key.
  EXPECT_FALSE(sameValue(a->get("x"), nullptr));
}

}  // namespace
}  // namespace merge
