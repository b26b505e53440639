/*
 * Checks Plan against a temporary home folder, looking at the modes, labels, notes and bytes of
 * the changes it returns. Each test first puts files into the home folder or variables into an
 * in-memory store, then asks for a plan from generated client outputs. Nothing is applied here:
 * where a test needs files that are already up to date, it writes the planned After itself and
 * plans again. Many checks pick a change by its index and so lean on the fixed order of the plan,
 * which the first test pins down.
 */
#include "apply/plan.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "gen/catalog.hpp"
#include "merge/claude_merge.hpp"
#include "merge/text_encoding.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "testsupport/temp_dir.hpp"

namespace apply {
namespace {

// The masked form "sk-pla******6789" expected further down is built from this key's first six and
// last four characters, so both must change together.
constexpr const char* kKey = "sk-plan-test-0123456789";
// The two raw strings join into one JSON text. It has to stay parseable, because codex()
// dereferences the parse result without a check.
constexpr const char* kCatalog =
    R"({"models":[{"slug":"gpt-5.1-codex","display_name":"GPT-5.1 Codex","default_reasoning_level":"medium",)"
    R"("supported_reasoning_levels":[{"effort":"low"},{"effort":"medium"}]}]})";

// A store of user variables in memory; `failGet` makes every read fail.
class MemoryStore : public platform::UserEnvStore {
 public:
  // Public, so tests can seed and alter values directly between two plans.
  std::map<std::string, std::string> vars;
  std::set<std::string> expandable;
  bool failGet = false;
  core::Status Broadcast() override { return {}; }
  core::Status Delete(const std::string& name) override {
    vars.erase(name);
    return {};
  }
  core::Result<Value> Get(const std::string& name) override {
    // The text of this error reappears at the end of the message that planAntigravity wraps around
    // it.
    if (failGet) return core::Fail("access denied");
    auto it = vars.find(name);
    // A missing variable is a success with `present` unset, not an error; planAntigravity turns it
    // into a create.
    if (it == vars.end()) return Value{};
    // Expandability is kept beside the values, so a test can switch it on without touching the
    // value.
    return Value{it->second, true, expandable.count(name) > 0};
  }
  core::Status Set(const std::string& name, const std::string& value) override {
    vars[name] = value;
    return {};
  }
};

// Gives each test its own home folder, an environment without a user store or process variables,
// and inputs shared by the generators. Tests that need a store or variables set them on `env`
// themselves.
class PlanTest : public ::testing::Test {
 protected:
  PlanTest() {
    env.Home = home.Str();
    in.Key = kKey;
    in.BaseURL = "https://api.example.test/v1";
    // Has to follow the setting of env.Home, because the catalog path is derived from the
    // environment.
    in.CatalogPath = env.CodexCatalogPath();
  }

  gen::CodexOutput codex() {
    // Works on a copy, so the platform and catalog set here do not leak into the other generators,
    // which read the same `in`.
    gen::Inputs c = in;
    c.Platform = "openai";
    c.Catalog = *gen::ParseCatalogResponse(kCatalog);
    return gen::GenerateCodex(c);
  }
  gen::GeminiOutput gemini() {
    gen::Inputs g = in;
    g.Platform = "gemini";
    g.GeminiModel = "gemini-2.5-pro";
    return gen::GenerateGemini("gemini-2.5-pro", g);
  }
  gen::PiOutput pi() {
    // The platform is changed on a copy here too, for the same reason as in codex().
    gen::Inputs g = in;
    g.Platform = "gemini";
    return gen::GeneratePi({"gemini-2.5-pro"}, "gemini-2.5-pro", g);
  }

  // Takes one optional output per client, so a test names what it wants and passes {} for the
  // rest. An output left out is not handed to Plan at all, which differs from handing over an
  // empty one.
  core::Result<std::vector<FileChange>> plan(std::optional<gen::CodexOutput> cx = {},
                                             std::optional<gen::ClaudeOutput> cl = {},
                                             std::optional<gen::DesktopOutput> dk = {},
                                             bool onboarding = false,
                                             std::optional<gen::GeminiOutput> gm = {},
                                             std::optional<gen::AntigravityOutput> ag = {},
                                             std::optional<gen::PiOutput> p = {}) {
    std::vector<Output> outputs;
    if (cx) outputs.emplace_back(std::move(*cx));
    if (cl) outputs.emplace_back(std::move(*cl));
    if (dk) outputs.emplace_back(std::move(*dk));
    if (gm) outputs.emplace_back(std::move(*gm));
    if (ag) outputs.emplace_back(std::move(*ag));
    if (p) outputs.emplace_back(std::move(*p));
    return Plan(env, outputs, onboarding);
  }

  // The path of `abs` relative to the home folder, for TempDir::Write.
  std::string rel(const std::string& abs) { return abs.substr(env.Home.size() + 1); }

  // Declared before the others, so it is destroyed last and the folder outlives whatever refers to
  // it.
  testsupport::TempDir home;
  Env env;
  gen::Inputs in;
};

// With nothing in the home folder, each change must be a create with content. This also fixes the
// order that other tests rely on when they index into the plan.
TEST_F(PlanTest, OrderLabelsAndModesOfAFreshHome) {
  // Without a store the Antigravity variables would be skipped instead of created.
  env.UserEnv = std::make_shared<MemoryStore>();
  auto changes = plan(codex(), gen::GenerateClaude(in), gen::GenerateDesktop(in), true, gemini(),
                      gen::GenerateAntigravity(in), pi());
  ASSERT_TRUE(changes.has_value()) << changes.error().Message();
  std::vector<std::string> labels;
  for (const auto& c : *changes) {
    labels.push_back(c.Label);
    EXPECT_EQ(c.Mode, Mode::Create) << c.Label;
    EXPECT_FALSE(c.Existed) << c.Label;
    EXPECT_FALSE(c.After.empty()) << c.Label;
  }
  std::vector<std::string> want = {"Codex 配置",
                                   "Codex 登录凭证",
                                   "Codex 模型目录",
                                   "Claude Code 配置",
                                   "Claude Code 首次启动引导",
                                   "桌面版主配置（切到第三方模式）",
                                   "桌面版第三方模式配置",
                                   "桌面版网关配置（quelto）",
                                   "桌面版配置列表（选中 quelto）",
                                   "Gemini CLI 配置（地址、Key、默认模型）",
                                   "Gemini CLI 设置（登录方式选 API Key）",
                                   "Antigravity 网关地址（用户环境变量）",
                                   "Antigravity API Key（用户环境变量）",
                                   "pi 模型配置（quelto 供应商）",
                                   "pi 设置（默认模型）"};
  // Comparing the whole list catches a missing, extra or misplaced change at once.
  EXPECT_EQ(labels, want);
  // The order is the plan's own, whatever the order of the outputs.
  auto reversed = Plan(env,
                       {pi(), gen::GenerateAntigravity(in), gemini(), gen::GenerateDesktop(in),
                        gen::GenerateClaude(in), codex()},
                       true);
  ASSERT_TRUE(reversed.has_value()) << reversed.error().Message();
  std::vector<std::string> reversedLabels;
  for (const auto& c : *reversed) reversedLabels.push_back(c.Label);
  EXPECT_EQ(reversedLabels, want);
  // Three Codex, two Claude Code, four desktop and two Gemini changes fill indexes 0 to 10, so 11
  // is the gateway address, which carries the note on the root address, and 12 is its key.
  EXPECT_EQ((*changes)[11].Notes.size(), 1u);
  EXPECT_EQ((*changes)[12].Kind, ChangeKind::Env);
  // For a variable, Path is a text for display and not a place on disk; EnvName holds the real
  // name.
  EXPECT_EQ((*changes)[12].Path, "用户环境变量\\AGY_LLM_GATEWAY_API_KEY");
}

// The state file in our layout gets the flag edited in place: its new bytes
// share the present ones instead of copying them, and are exactly what the
// tree would write. Any other form takes the tree; the bytes agree either way.
TEST_F(PlanTest, StateFileIsEditedInPlaceWithTheTreesBytes) {
  // Ends without a line feed on purpose: the in-place path has to add one just as finish does.
  const std::string layout = "{\n  \"numStartups\": 3,\n  \"hasCompletedOnboarding\": false,\n  \"z\": []\n}";
  struct Case {
    const char* name;
    std::string present;
    bool inPlace;
  } cases[] = {
      {"layout, no final line feed", layout, true},
      {"layout, final line feed", layout + "\n", true},
      {"layout after a byte-order mark", "\xEF\xBB\xBF" + layout, true},
      {"flag missing, four spaces", "{\n    \"a\": {\n        \"b\": 1\n    }\n}\n", true},
      {"CRLF line ends", "{\r\n  \"hasCompletedOnboarding\": false\r\n}\r\n", false},
      {"a lone carriage return", "{\n  \"s\": \"\\r\"\r\n}", false},
      {"compact", "{\"hasCompletedOnboarding\":false}", false},
  };
  // The cases share one path, and each write replaces the file of the case before.
  for (const Case& c : cases) {
    home.Write(rel(env.ClaudeStatePath()), c.present);
    auto changes = plan(std::nullopt, gen::GenerateClaude(in), std::nullopt, true);
    ASSERT_TRUE(changes.has_value()) << c.name;
    // Settings come first and the state file second, as onboarding is on.
    const FileChange& state = changes->at(1);
    ASSERT_EQ(state.Label, "Claude Code 首次启动引导");
    EXPECT_EQ(state.Mode, Mode::Merge) << c.name;
    EXPECT_EQ(state.Before, c.present) << c.name;
    auto decoded = merge::Decode(c.present);
    // Builds the expected bytes independently, by merging the decoded text as a tree, so the
    // in-place result is held against another route to the same text.
    auto tree = merge::mergeOnboardingTree(decoded.text);
    ASSERT_TRUE(tree.has_value()) << c.name;
    EXPECT_EQ(state.After, merge::Encode(merge::EnsureTrailingNewline(tree->text), decoded.usesCRLF))
        << c.name;
    // The number of pieces shows which path was taken: finishInPlace strings together slices and
    // inserts, while finish moves a single string into After.
    EXPECT_EQ(state.After.pieces().size() > 1, c.inPlace) << c.name;
  }
  // The flag is already set and the final line feed is missing. The file must still be unchanged,
  // with After equal to Before, because the merge itself reports no change.
  home.Write(rel(env.ClaudeStatePath()), "{\n  \"hasCompletedOnboarding\": true\n}");
  auto done = plan(std::nullopt, gen::GenerateClaude(in), std::nullopt, true);
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->at(1).Mode, Mode::Unchanged);
  EXPECT_EQ(done->at(1).After, done->at(1).Before);
}

// Covers what leaves a change out: no outputs at all, onboarding switched off, and Codex output
// with empty parts.
TEST_F(PlanTest, NothingGivenPlansNothingAndOnboardingOffSkipsTheStateFile) {
  auto none = plan();
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  auto claude = plan({}, gen::GenerateClaude(in));
  ASSERT_TRUE(claude.has_value());
  ASSERT_EQ(claude->size(), 1u);
  EXPECT_EQ((*claude)[0].Path, env.ClaudeSettingsPath());
  auto cx = codex();
  // Emptying both parts leaves the configuration as the sole Codex change.
  cx.AuthJSON.clear();
  cx.CatalogJSON.clear();
  auto one = plan(cx);
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->size(), 1u);
}

TEST_F(PlanTest, MergedFilesKeepLineEndsLoseTheMarkAndBecomeUnchangedOnceWritten) {
  // Mixes a comment, a key to be replaced, a table with the same key and no final line end, so the
  // merge has to keep much and still finish in CR LF.
  std::string crlf = "# mine\r\nmodel = \"old\"\r\n[profiles.x]\r\nmodel = \"y\"";
  home.Write(rel(env.CodexConfigPath()), crlf);
  auto first = plan(codex());
  ASSERT_TRUE(first.has_value()) << first.error().Message();
  const FileChange& cfg = (*first)[0];
  EXPECT_EQ(cfg.Mode, Mode::Merge);
  EXPECT_TRUE(cfg.Existed);
  EXPECT_EQ(cfg.Before, crlf);
  const std::string after = cfg.After.str();
  EXPECT_EQ(after.find("# mine\r\n"), 0u);
  // The first line feed must be the one in the first CR LF. In "# mine\r\n" it stands at 7 and the
  // pair starts at 6, so 7 - 1 equals 6.
  EXPECT_EQ(after.find("\n", 0) - 1, after.find("\r\n"));
  EXPECT_EQ(after.substr(after.size() - 2), "\r\n");
  // Looks at each line feed, since text added by the merge arrives with LF and has to be converted
  // along with the user's lines.
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] == '\n') {
      ASSERT_EQ(after[i - 1], '\r') << "bare LF at " << i;
    }
  }

  // Written as planned, the next plan changes nothing.
  for (const auto& c : *first) home.Write(rel(c.Path), c.After.str());
  // Holds for the merged configuration as well as for the login file and the catalog, which were
  // created by the first plan.
  auto second = plan(codex());
  ASSERT_TRUE(second.has_value());
  for (const auto& c : *second) EXPECT_EQ(c.Mode, Mode::Unchanged) << c.Label;

  // UTF-16 with a byte-order mark merges into UTF-8 without it, with the note first.
  std::string utf16 = "\xFF\xFE";
  // An ASCII character followed by a zero byte is its UTF-16 little-endian form, matching the FF
  // FE mark put in front.
  for (char ch : std::string("model = \"old\"\n")) utf16 += std::string{ch, '\0'};
  home.Write(rel(env.CodexConfigPath()), utf16);
  auto marked = plan(codex());
  ASSERT_TRUE(marked.has_value());
  EXPECT_EQ((*marked)[0].Mode, Mode::Merge);
  ASSERT_FALSE((*marked)[0].Notes.empty());
  // The note on the mark is added before the merge runs, so it stays in front of notes the merge
  // brings.
  EXPECT_EQ((*marked)[0].Notes[0], "原文件带 BOM/UTF-16 编码，已转为 UTF-8 无 BOM");
  EXPECT_NE((*marked)[0].After.prefix(3), "\xEF\xBB\xBF");
}

// Puts a different kind of trouble into each file and checks which of them are rewritten and which
// are left alone.
TEST_F(PlanTest, UnmergeableFilesAreRewrittenOrSkippedWithTheirNotes) {
  home.Write(rel(env.CodexConfigPath()), "this is = = not toml [");
  home.Write(rel(env.ClaudeSettingsPath()), "\xff\xfe\x00");  // odd UTF-16
  home.Write(rel(env.GeminiSettingsPath()), "{\n  // my comment\n  \"a\": 1\n}\n");
  home.Write(rel(env.PiSettingsPath()), R"({"defaultProvider":"openrouter","defaultModel":"x"})");
  auto changes = plan(codex(), gen::GenerateClaude(in), {}, false, gemini(), {}, pi());
  ASSERT_TRUE(changes.has_value()) << changes.error().Message();
  // The pointers lead into `changes`, which must stay unaltered while the map is in use. Looking
  // up a path that was not planned would yield a null pointer.
  std::map<std::string, const FileChange*> by;
  for (const auto& c : *changes) by[c.Path] = &c;

  const FileChange& cfg = *by[env.CodexConfigPath()];
  EXPECT_EQ(cfg.Mode, Mode::Rewrite);
  ASSERT_EQ(cfg.Notes.size(), 1u);
  // Finding the text at position 0 is a test for a prefix; the reason given by the TOML merge
  // follows and is not pinned down.
  EXPECT_EQ(cfg.Notes[0].rfind("原文件无法安全合并（", 0), 0u) << cfg.Notes[0];

  const FileChange& gs = *by[env.GeminiSettingsPath()];
  EXPECT_EQ(gs.Mode, Mode::Skip);
  // A skipped file has no planned content, so an empty After together with Writes() being false
  // shows that nothing will touch it.
  EXPECT_TRUE(gs.After.empty());
  ASSERT_EQ(gs.Notes.size(), 1u);
  EXPECT_EQ(gs.Notes[0].rfind("文件无法按 JSON 解析（可能写了注释）", 0), 0u);
  EXPECT_FALSE(gs.Writes());

  const FileChange& ps = *by[env.PiSettingsPath()];
  EXPECT_EQ(ps.Mode, Mode::Skip);
  ASSERT_EQ(ps.Notes.size(), 1u);
  // This file parses well but names another provider, so the merge declines and the note tells the
  // user which one is set.
  EXPECT_NE(ps.Notes[0].find("（现在的默认供应商是 openrouter）"), std::string::npos) << ps.Notes[0];
}

// The array holding "tokens" is valid JSON but not an object, and the last text is no JSON at all;
// neither may count as an account login. The file is replaced in each case, with or without the
// note.
TEST_F(PlanTest, LoginFileNotesAChatGPTLoginOnly) {
  struct Case {
    const char* present;
    bool note;
  } cases[] = {
      {R"({"auth_mode": "chatgpt"})", true},
      {R"({"tokens": {"id_token": "x"}})", true},
      {R"({"OPENAI_API_KEY": "sk-old"})", false},
      {R"(["tokens"])", false},
      {"not json", false},
  };
  for (const auto& c : cases) {
    home.Write(rel(env.CodexAuthPath()), c.present);
    auto changes = plan(codex());
    ASSERT_TRUE(changes.has_value());
    // The login file follows the configuration, hence index 1.
    const FileChange& auth = (*changes)[1];
    EXPECT_EQ(auth.Label, "Codex 登录凭证");
    EXPECT_EQ(auth.Mode, Mode::Replace) << c.present;
    EXPECT_EQ(auth.Notes.size(), c.note ? 1u : 0u) << c.present;
  }
}

// Walks one store through its states: empty, partly right, expandable, and failing. `env` holds
// the same store object, so each alteration is seen by the next plan.
TEST_F(PlanTest, AntigravityVariablesFromTheStoreOrTheEnvironment) {
  auto out = gen::GenerateAntigravity(in);
  // The indexes used below rely on there being two variables, the address first and the key
  // second.
  ASSERT_EQ(out.Env.size(), 2u);
  const std::string url = out.Env[0].Value;

  auto store = std::make_shared<MemoryStore>();
  env.UserEnv = store;
  auto fresh = plan({}, {}, {}, false, {}, out);
  ASSERT_TRUE(fresh.has_value());
  for (const auto& c : *fresh) {
    EXPECT_EQ(c.Mode, Mode::Create);
    EXPECT_FALSE(c.Existed);
  }

  // The address already holds the wanted value and the key holds another, so one plan shows both
  // outcomes side by side.
  store->vars["AGY_LLM_GATEWAY_URL"] = url;
  store->vars["AGY_LLM_GATEWAY_API_KEY"] = "sk-other";
  auto stored = plan({}, {}, {}, false, {}, out);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ((*stored)[0].Mode, Mode::Unchanged);
  // An unchanged address still carries its note on the root address.
  EXPECT_EQ((*stored)[0].Notes.size(), 1u);
  EXPECT_EQ((*stored)[1].Mode, Mode::Replace);
  EXPECT_EQ((*stored)[1].Before, "sk-other");
  EXPECT_FALSE((*stored)[1].EnvExpandable);

  // The kind of value travels with the change, for the restore.
  store->expandable.insert("AGY_LLM_GATEWAY_API_KEY");
  auto expandable = plan({}, {}, {}, false, {}, out);
  ASSERT_TRUE(expandable.has_value());
  EXPECT_TRUE((*expandable)[1].EnvExpandable);

  // The message names the address because planning stops at the first variable that cannot be
  // read.
  store->failGet = true;
  auto failed = plan({}, {}, {}, false, {}, out);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().Message(), "读取用户环境变量 AGY_LLM_GATEWAY_URL 失败：access denied");
}

// Without a store nothing can be written: a variable that is not already
// right is skipped with a note that shows it, the key masked, so that the
// rest of the run still applies.
TEST_F(PlanTest, WithoutAStoreTheVariablesAreSkippedWithTheirValuesShown) {
  auto out = gen::GenerateAntigravity(in);
  const std::string url = out.Env[0].Value;
  const std::string head =
      "用户环境变量只能在 Windows 上写入（用 --home 指定用户目录时也不写），这次没有改动；需要时请自己设置 ";

  auto none = plan({}, {}, {}, false, {}, out);
  ASSERT_TRUE(none.has_value());
  ASSERT_EQ(none->size(), 2u);
  for (const auto& c : *none) {
    EXPECT_EQ(c.Mode, Mode::Skip) << c.EnvName;
    EXPECT_FALSE(c.Writes());
    EXPECT_TRUE(c.After.empty());
    ASSERT_FALSE(c.Notes.empty());
  }
  // The skip note comes first and the note on the root address after it, so just the first is
  // compared here.
  EXPECT_EQ((*none)[0].Notes[0], head + "AGY_LLM_GATEWAY_URL=" + url);
  // The key has no further note, so the whole list can be compared. Of its value, six leading and
  // four trailing characters remain visible.
  EXPECT_EQ((*none)[1].Notes, std::vector<std::string>{head + "AGY_LLM_GATEWAY_API_KEY=sk-pla******6789"});

  // A process variable that already holds the value needs nothing.
  env.Getenv = [&](const std::string& name) { return name == "AGY_LLM_GATEWAY_URL" ? "  " + url + " " : ""; };
  auto fromEnv = plan({}, {}, {}, false, {}, out);
  ASSERT_TRUE(fromEnv.has_value());
  // The process value has blanks around it, and trimming makes it equal to the wanted one.
  EXPECT_EQ((*fromEnv)[0].Mode, Mode::Unchanged);
  EXPECT_TRUE((*fromEnv)[0].Existed);
  // The lambda returns an empty text for the key, which counts as not set, so the key is skipped
  // as before.
  EXPECT_EQ((*fromEnv)[1].Mode, Mode::Skip);
}

// A file the user made read-only is left alone, whatever its planner would
// have done; one that needs no change stays "unchanged".
TEST_F(PlanTest, ReadOnlyFilesAreSkipped) {
  home.Write(rel(env.CodexConfigPath()), "model = \"old\"\n");          // would merge
  home.Write(rel(env.CodexAuthPath()), R"({"auth_mode": "chatgpt"})");  // would replace
  home.Write(rel(env.ClaudeSettingsPath()), "not json");                // would rewrite
  home.Write(rel(env.GeminiSettingsPath()), "{\n  // mine\n}\n");       // skipped anyway
  const std::string readOnly[] = {env.CodexConfigPath(), env.CodexAuthPath(), env.ClaudeSettingsPath(),
                                  env.GeminiSettingsPath()};
  // Taking away the write bits is what makes keepReadOnly step in. Before is still filled, as
  // reading stays allowed.
  for (const auto& p : readOnly) ASSERT_TRUE(platform::SetFilePerms(p, 0444).has_value()) << p;

  auto changes = plan(codex(), gen::GenerateClaude(in), {}, false, gemini());
  // Write access returns before the first assertion on the plan, because a failing ASSERT leaves
  // the test at once and the files would stay read-only for the cleanup.
  for (const auto& p : readOnly) (void)platform::SetFilePerms(p, 0644);
  ASSERT_TRUE(changes.has_value()) << changes.error().Message();
  std::map<std::string, const FileChange*> by;
  for (const auto& c : *changes) by[c.Path] = &c;
  for (const auto& p : {env.CodexConfigPath(), env.CodexAuthPath(), env.ClaudeSettingsPath()}) {
    const FileChange& c = *by[p];
    EXPECT_EQ(c.Mode, Mode::Skip) << p;
    // The whole list is compared because keepReadOnly replaces earlier notes: the login file's
    // note about the account login would be untrue once the file is left alone.
    EXPECT_EQ(c.Notes, std::vector<std::string>{"文件是只读的，没有改动（去掉只读属性后重新运行）"}) << p;
    EXPECT_TRUE(c.After.empty()) << p;
    EXPECT_TRUE(c.Existed) << p;
  }
  // Its planner had already skipped this file, so keepReadOnly returns early and the parse note
  // survives.
  EXPECT_EQ(by[env.GeminiSettingsPath()]->Notes[0].rfind("文件无法按 JSON 解析", 0), 0u);
  EXPECT_EQ(by[env.CodexCatalogPath()]->Mode, Mode::Create);  // not there: nothing read-only about it

  // Already as wanted: nothing to write, so nothing to refuse either.
  auto once = plan(codex());
  ASSERT_TRUE(once.has_value());
  // Index 2 is the catalog. With the planned bytes already on disk it becomes Unchanged, which
  // does not write, so the read-only check lets it pass without a note.
  home.Write(rel(env.CodexCatalogPath()), (*once)[2].After.str());
  ASSERT_TRUE(platform::SetFilePerms(env.CodexCatalogPath(), 0444).has_value());
  auto again = plan(codex());
  (void)platform::SetFilePerms(env.CodexCatalogPath(), 0644);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ((*again)[2].Mode, Mode::Unchanged);
  EXPECT_TRUE((*again)[2].Notes.empty());
}

// Two clients whose files are one file: each merge starts from the same
// present text, so writing both would drop one client's settings. The plan
// refuses and names the file.
TEST_F(PlanTest, TwoClientsWritingOneFileAreRefused) {
  // Each case sends two clients' settings.json to one place through folder variables. The first
  // has no file there yet, so the clash must be found between two creates; others spell the folder
  // with a trailing slash or "/.", while the expected message holds the plain path.
  struct Case {
    const char* name;
    std::map<std::string, std::string> vars;  // relative to the home folder
    std::string present;                      // the shared settings.json, "" for none
    std::string path;                         // the file named, relative
  };
  const Case cases[] = {
      {"pi in the Gemini folder", {{"PI_CODING_AGENT_DIR", ".gemini"}}, "", ".gemini/settings.json"},
      {"pi in the Gemini folder, present",
       {{"PI_CODING_AGENT_DIR", ".gemini/"}},
       "{}",
       ".gemini/settings.json"},
      {"Claude in the pi folder",
       {{"CLAUDE_CONFIG_DIR", "p"}, {"PI_CODING_AGENT_DIR", "p/."}},
       "{}",
       "p/settings.json"},
  };
  for (const auto& c : cases) {
    // Each case gets its own home folder and environment instead of the fixture's, so no variables
    // or files carry over.
    testsupport::TempDir h;
    Env e;
    e.Home = h.Str();
    auto vars = c.vars;
    e.Getenv = [&](const std::string& name) {
      auto it = vars.find(name);
      // Values are made absolute under this case's home folder. A variable the case does not list
      // reads as empty, meaning not set.
      return it == vars.end() ? std::string() : platform::JoinPath({h.Str(), it->second});
    };
    // An empty `present` stands for no file, so nothing is written in that case.
    if (!c.present.empty()) h.Write(c.path, c.present);
    auto changes = Plan(e, {gen::GenerateClaude(in), gemini(), pi()}, false);
    ASSERT_FALSE(changes.has_value()) << c.name;
    const std::string msg = changes.error().Message();
    // The path comes right after the words for "is the same file", so the check fails if the
    // message names another file or two different spellings.
    EXPECT_NE(msg.find("是同一个文件 " + platform::JoinPath({h.Str(), c.path})), std::string::npos)
        << c.name << ": " << msg;
    // The message must open with the quoted label of one of the two changes, without a prefix from
    // an outer error.
    EXPECT_EQ(msg.rfind("「", 0), 0u) << msg;
    EXPECT_NE(
        msg.find("（检查 CODEX_HOME、CLAUDE_CONFIG_DIR、GEMINI_CLI_HOME、PI_CODING_AGENT_DIR 或文件链接），"
                 "或者一次只配置其中一个"),
        std::string::npos)
        << msg;
  }

  // Only one of them picked: no conflict.
  testsupport::TempDir h;
  Env e;
  e.Home = h.Str();
  e.Getenv = [&](const std::string& name) {
    return name == "PI_CODING_AGENT_DIR" ? platform::JoinPath({h.Str(), ".gemini"}) : std::string();
  };
  // The folder still belongs to Gemini CLI by default, but a clash needs two planned changes that
  // write.
  EXPECT_TRUE(Plan(e, {pi()}, false).has_value());
  // Both picked, but one of them writes nothing (a file it cannot parse).
  h.Write(".gemini/settings.json", "{ // mine\n}");
  // The comment makes the file unreadable as JSON for Gemini, whose change becomes a skip, and
  // refuseSharedFiles passes over changes that do not write.
  EXPECT_TRUE(Plan(e, {gemini(), pi()}, false).has_value());
}

TEST_F(PlanTest, AFileThatCannotBeReadStopsThePlan) {
  // Writing a file below the settings path turns that path into a folder. Reading it then fails
  // with something other than "not found", which readExisting reports instead of treating the file
  // as missing.
  home.Write(rel(env.ClaudeSettingsPath()) + "/inside", "x");  // a folder where the file should be
  auto changes = plan({}, gen::GenerateClaude(in));
  ASSERT_FALSE(changes.has_value());
  // Checks the start of the message, since the reason after it comes from the system and varies.
  EXPECT_EQ(changes.error().Message().rfind("读取 " + env.ClaudeSettingsPath() + " 失败：", 0), 0u)
      << changes.error().Message();
}

}  // namespace
}  // namespace apply
