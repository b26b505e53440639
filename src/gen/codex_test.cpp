/*
 * Pins down both Codex shapes, the choice of model and effort, and the quoting of arbitrary text.
 * The line-by-line tests compare the whole config.toml and the matching edits with literals, and
 * the table-driven ones vary the catalog and the user's model. Others parse the output with toml++
 * or nlohmann json and compare the decoded values, so they do not depend on how a value is
 * spelled. The generator tests start from inputs() and change just the fields they are about.
 */
#include "gen/codex.hpp"

#include <gtest/gtest.h>

#include <toml++/toml.h>
#include <nlohmann/json.hpp>

#include "core/text.hpp"
#include "gen/hostile_text_test.hpp"
#include "gen/toml_string.hpp"

namespace gen {
namespace {

Catalog catalog(std::string_view body) {
  auto c = ParseCatalogResponse(body);
  EXPECT_TRUE(c.has_value()) << body;
  // EXPECT does not stop the test, so a failed parse yields an empty catalog instead of
  // dereferencing an empty optional.
  return c ? *c : Catalog{};
}

// gpt-6-astra is listed second and is still the one chosen for openai. It alone carries effort
// levels, so the effort line appears only when it is selected.
const char* kCatalogWithEffort =
    R"({"models":[{"slug":"gpt-5"},{"slug":"gpt-6-astra","default_reasoning_level":"high",)"
    R"("supported_reasoning_levels":[{"effort":"low"},{"effort":"high"}]}]})";

Inputs inputs(std::string platform, std::optional<Catalog> cat = std::nullopt) {
  Inputs in;
  in.Key = "sk-test";
  in.Platform = std::move(platform);
  // The /v1/ at the end tells the shapes apart: openai keeps it as it is, the routed shape turns
  // it into /v1.
  in.BaseURL = "https://api.quelto.com/v1/";
  in.Catalog = std::move(cat);
  in.CatalogPath = "/home/u/.codex/codex-models.json";
  return in;
}

toml::table parseToml(const std::string& text) {
  try {
    return toml::parse(text);
  } catch (const toml::parse_error& e) {
    ADD_FAILURE() << e.description() << "\n" << text;
    // The error is already recorded with the text, and the empty table lets the caller go on; its
    // value_or lookups then give the fallback.
    return {};
  }
}

TEST(Codex, OpenAIShapeLineByLine) {
  CodexOutput out = GenerateCodex(inputs("openai", catalog(kCatalogWithEffort)));
  EXPECT_EQ(out.ConfigTOML,
            "model_provider = \"OpenAI\"\n"
            "model = \"gpt-6-astra\"\n"
            "review_model = \"gpt-6-astra\"\n"
            "model_reasoning_effort = \"high\"\n"
            "disable_response_storage = true\n"
            "model_catalog_json = \"/home/u/.codex/codex-models.json\"\n"
            "network_access = \"enabled\"\n"
            "windows_wsl_setup_acknowledged = true\n"
            "\n"
            "[model_providers.OpenAI]\n"
            "name = \"OpenAI\"\n"
            "base_url = \"https://api.quelto.com/v1/\"\n"
            "wire_api = \"responses\"\n"
            "supports_websockets = true\n"
            "requires_openai_auth = true\n"
            "\n"
            "[features]\n"
            "goals = true");
  EXPECT_EQ(out.Model, "gpt-6-astra");
  EXPECT_EQ(out.BaseURL, "https://api.quelto.com/v1/");
  EXPECT_EQ(out.AuthJSON, "{\n  \"OPENAI_API_KEY\": \"sk-test\"\n}");
  EXPECT_EQ(out.CatalogJSON, inputs("openai", catalog(kCatalogWithEffort)).Catalog->Content);

  // Edit values are complete TOML text, so strings carry their own quotes while true stands bare.
  const TomlEdits& e = out.Edits;
  EXPECT_EQ(e.RootKeys, (KVList{{"model_provider", "\"OpenAI\""},
                                {"model", "\"gpt-6-astra\""},
                                {"review_model", "\"gpt-6-astra\""},
                                {"model_reasoning_effort", "\"high\""},
                                {"disable_response_storage", "true"},
                                {"model_catalog_json", "\"/home/u/.codex/codex-models.json\""},
                                {"network_access", "\"enabled\""},
                                {"windows_wsl_setup_acknowledged", "true"}}));
  EXPECT_TRUE(e.RemoveKeys.empty());
  ASSERT_EQ(e.Tables.size(), 1u);
  EXPECT_EQ(e.Tables[0].Name, "model_providers.OpenAI");
  EXPECT_EQ(e.Tables[0].Lines,
            (std::vector<std::string>{"name = \"OpenAI\"", "base_url = \"https://api.quelto.com/v1/\"",
                                      "wire_api = \"responses\"", "supports_websockets = true",
                                      "requires_openai_auth = true"}));
  ASSERT_EQ(e.TableKeys.size(), 1u);
  EXPECT_EQ(e.TableKeys.at("features"), (KVList{{"goals", "true"}}));
}

TEST(Codex, OpenAIModelAndEffortChoice) {
  struct Case {
    std::string name;
    std::optional<std::string> catalog;
    std::string model;
  } cases[] = {
      {"no catalog", std::nullopt, "gpt-6-astra"},
      {"catalog without preferred", R"({"models":[{"slug":"gpt-5"},{"slug":"o3"}]})", "gpt-5"},
      {"empty catalog", R"({"models":[]})", "gpt-6-astra"},
  };
  // With no catalog or an empty one the preferred model stays; a catalog that lists only others
  // gives its first slug, gpt-5.
  for (const auto& c : cases) {
    std::optional<Catalog> cat;
    if (c.catalog) cat = catalog(*c.catalog);
    CodexOutput out = GenerateCodex(inputs("openai", cat));
    EXPECT_EQ(out.Model, c.model) << c.name;
    // None of these models offers an effort.
    EXPECT_EQ(out.ConfigTOML.find("model_reasoning_effort"), std::string::npos) << c.name;
    // The key is absent from the new file, so the edits must delete it from an old one and not set
    // it.
    EXPECT_EQ(out.Edits.RemoveKeys, (std::vector<std::string>{"model_reasoning_effort"})) << c.name;
    for (const auto& kv : out.Edits.RootKeys) EXPECT_NE(kv.Key, "model_reasoning_effort") << c.name;
    // An empty model list is still a catalog, so its text is passed on; only a missing catalog
    // gives an empty CatalogJSON.
    EXPECT_EQ(out.CatalogJSON.empty(), !c.catalog) << c.name;
  }
}

TEST(Codex, RoutedShapeLineByLine) {
  Inputs in = inputs("gemini", catalog(R"({"models":[{"slug":"gemini-3-pro"},{"slug":"gemini-4-neon"}]})"));
  in.Key = "sk-\"q\"";
  CodexOutput out = GenerateCodex(in);
  EXPECT_EQ(out.ConfigTOML,
            "# Codex CLI -> Sub2API Gemini group\n"
            "model_provider = \"sub2api\"\n"
            "model = \"gemini-4-neon\"\n"
            "review_model = \"gemini-4-neon\"\n"
            "disable_response_storage = true\n"
            "model_catalog_json = \"/home/u/.codex/codex-models.json\"\n"
            "\n"
            "[model_providers.sub2api]\n"
            "name = \"Sub2API Gemini\"\n"
            "base_url = \"https://api.quelto.com/v1\"\n"
            "http_headers = { \"Authorization\" = \"Bearer sk-\\\"q\\\"\" }\n"
            "wire_api = \"responses\"\n"
            "requires_openai_auth = false\n"
            "supports_websockets = false");
  EXPECT_EQ(out.BaseURL, "https://api.quelto.com/v1");
  EXPECT_EQ(out.AuthJSON, "");
  EXPECT_FALSE(out.CatalogJSON.empty());
  EXPECT_EQ(out.Edits.RootKeys, (KVList{{"model_provider", "\"sub2api\""},
                                        {"model", "\"gemini-4-neon\""},
                                        {"review_model", "\"gemini-4-neon\""},
                                        {"disable_response_storage", "true"},
                                        {"model_catalog_json", "\"/home/u/.codex/codex-models.json\""}}));
  EXPECT_EQ(out.Edits.RemoveKeys, (std::vector<std::string>{"model_reasoning_effort"}));
  ASSERT_EQ(out.Edits.Tables.size(), 1u);
  EXPECT_EQ(out.Edits.Tables[0].Name, "model_providers.sub2api");
  EXPECT_EQ(out.Edits.Tables[0].Lines.size(), 6u);
  EXPECT_EQ(out.Edits.Tables[0].Lines[2], "http_headers = { \"Authorization\" = \"Bearer sk-\\\"q\\\"\" }");
  EXPECT_TRUE(out.Edits.TableKeys.empty());

  toml::table t = parseToml(out.ConfigTOML);
  EXPECT_EQ(t["model_providers"]["sub2api"]["http_headers"]["Authorization"].value_or(std::string()),
            "Bearer sk-\"q\"");
}

TEST(Codex, RoutedModelChoice) {
  const char* listed = R"({"models":[{"slug":"gemini-3-pro"},{"slug":"gemini-4-neon"}]})";
  struct Case {
    std::string name;
    std::optional<std::string> catalog;
    std::string geminiModel, want;
  } cases[] = {
      {"user model listed wins", listed, "gemini-3-pro", "gemini-3-pro"},
      {"user model unlisted ignored", listed, "gemini-9", "gemini-4-neon"},
      {"user model written as the catalog spells it", listed, " gemini-3-pro ", "gemini-3-pro"},
      {"default unlisted: first slug", R"({"models":[{"slug":"gemini-3-pro"}]})", "", "gemini-3-pro"},
      {"no catalog: default, user model ignored", std::nullopt, "gemini-3-pro", "gemini-4-neon"},
  };
  // The user's model counts only if the catalog lists it: gemini-9 falls back to the default
  // gemini-4-neon, and so does gemini-3-pro when there is no catalog. With spaces around it the
  // name still matches, and the catalog's spelling is returned.
  for (const auto& c : cases) {
    Inputs in = inputs("gemini", c.catalog ? std::optional(catalog(*c.catalog)) : std::nullopt);
    in.GeminiModel = c.geminiModel;
    EXPECT_EQ(GenerateCodex(in).Model, c.want) << c.name;
  }
}

TEST(Codex, BothShapesParseWithHostileKeysAndPaths) {
  for (const std::string platform : {"openai", "gemini"}) {
    for (const auto& text : testing::HostileTexts()) {
      Inputs in = inputs(platform, catalog(kCatalogWithEffort));
      in.Key = text;
      in.CatalogPath = text;
      CodexOutput out = GenerateCodex(in);
      toml::table t = parseToml(out.ConfigTOML);
      // The fallback differs from an empty string, so a missing key cannot pass for an empty path.
      EXPECT_EQ(t["model_catalog_json"].value_or(std::string("<missing>")), text) << platform << " " << text;
      // For openai, eight root keys plus model_providers and features make 10, the effort being
      // present because the catalog offers one; for gemini, five root keys plus model_providers
      // make 6. Text that broke out of its string could add keys or fail to parse.
      EXPECT_EQ(t.size(), platform == "openai" ? 10u : 6u) << out.ConfigTOML;  // nothing injected

      // Every root key value parses as the same TOML value.
      std::string roots;
      for (const auto& kv : out.Edits.RootKeys) roots += kv.Key + " = " + kv.Value + "\n";
      toml::table r = parseToml(roots);
      EXPECT_EQ(r["model_catalog_json"].value_or(std::string("<missing>")), text);

      if (platform == "openai") {
        auto auth = nlohmann::json::parse(out.AuthJSON);
        EXPECT_EQ(auth.at("OPENAI_API_KEY").get<std::string>(), text);
      } else {
        EXPECT_EQ(t["model_providers"]["sub2api"]["http_headers"]["Authorization"].value_or(std::string()),
                  "Bearer " + text);
      }
    }
  }
}

TEST(Codex, WindowsPathBackslashesAreDoubled) {
  Inputs in = inputs("openai");
  in.CatalogPath = "C:\\Users\\me\\.codex\\codex-models.json";
  CodexOutput out = GenerateCodex(in);
  const std::string line = "model_catalog_json = \"C:\\\\Users\\\\me\\\\.codex\\\\codex-models.json\"";
  EXPECT_NE(out.ConfigTOML.find(line + "\n"), std::string::npos);
  // Index 4 is model_catalog_json only because there is no catalog here: with an effort, that key
  // would take index 3 and shift the path to 5.
  EXPECT_EQ(out.Edits.RootKeys[4].Value, "\"C:\\\\Users\\\\me\\\\.codex\\\\codex-models.json\"");
}

TEST(Codex, HostileCatalogSlugsCannotInjectSettings) {
  // JSON decoding turns these escapes into a real quote and line feed. Copied unescaped, the slug
  // would close its string and start a second model_provider line.
  const std::string body =
      R"({"models":[{"slug":"x\"\nmodel_provider = \"evil","default_reasoning_level":"a\"\nb",)"
      R"("supported_reasoning_levels":[{"effort":"a\"\nb"}]}]})";
  for (const std::string platform : {"openai", "gemini"}) {
    CodexOutput out = GenerateCodex(inputs(platform, catalog(body)));
    toml::table t = parseToml(out.ConfigTOML);
    EXPECT_EQ(t["model"].value_or(std::string()), "x\"\nmodel_provider = \"evil") << platform;
    if (platform == "openai") {
      EXPECT_EQ(t["model_reasoning_effort"].value_or(std::string()), "a\"\nb");
    }
  }
}

TEST(Codex, RoutedShapeForUnknownPlatformStaysValid) {
  Inputs in = inputs("we\"ird\nplatform");
  // The line feed is blanked in the leading comment but escaped in the provider name, so the name
  // reads back unchanged.
  CodexOutput out = GenerateCodex(in);
  toml::table t = parseToml(out.ConfigTOML);
  EXPECT_EQ(t["model_providers"]["sub2api"]["name"].value_or(std::string()), "Sub2API we\"ird\nplatform");
  // No default model and no catalog leave nothing to choose, and model is written as an empty
  // string.
  EXPECT_EQ(out.Model, "");
}

TEST(Codex, TomlStringForms) {
  struct Case {
    std::string in, escaped;
  } cases[] = {
      {"plain", "plain"},
      {"a\\\"b", "a\\\\\\\"b"},
      {"tab\tkept", "tab\tkept"},
      {"nl\ncr\r", "nl\\ncr\\r"},
      {std::string("\x00\x1f\x7f", 3), "\\u0000\\u001F\\u007F"},
      {"中文", "中文"},
  };
  // Tab and UTF-8 text stay as they are; quotes, backslashes and the other control characters are
  // escaped, 0x7F included. The control-character case passes its length of 3, as a plain literal
  // would end at the leading zero byte.
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeTomlBasicString(c.in), c.escaped);
    EXPECT_EQ(tomlString(c.in), "\"" + c.escaped + "\"");
  }
  EXPECT_EQ(ReasoningEffortTomlLine(""), "");
  EXPECT_EQ(ReasoningEffortTomlLine("high"), "model_reasoning_effort = \"high\"\n");
}

}  // namespace
}  // namespace gen
