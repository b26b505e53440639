/*
 * Turns the user's inputs and an optional model catalog into Codex configuration. GenerateCodex
 * picks one of two shapes by platform; each shape chooses a model, quotes the values and builds
 * both a whole config.toml and the edits that bring an existing file to the same settings. The
 * provider lines are shared by both results, while the root keys are listed twice and must be
 * changed together. The catalog text is added last, for either shape.
 */
#include "gen/codex.hpp"

#include "core/text.hpp"
#include "gen/gateway_url.hpp"
#include "gen/json_string.hpp"
#include "gen/toml_string.hpp"

namespace gen {

namespace {

constexpr std::string_view kOpenAIModel = "gpt-6-astra";

// Without a catalog there is nothing to check against, so the preferred name is used as it is.
std::string selectModel(const Inputs& in, std::string_view preferred) {
  return in.Catalog ? in.Catalog->SelectModel(preferred) : std::string(preferred);
}

const CatalogModel* findModel(const Inputs& in, std::string_view slug) {
  return in.Catalog ? in.Catalog->Find(slug) : nullptr;
}

std::string joinLines(const std::vector<std::string>& lines) {
  return core::Join(lines, "\n");
}

// A comment line must stay on one line and hold no control character.
std::string commentText(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xE4 would be negative, count as
    // below 0x20 and be blanked.
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) c = ' ';
  }
  return out;
}

}  // namespace

CodexOutput GenerateCodex(const Inputs& in) {
  CodexOutput out = in.Platform == kOpenAI ? generateOpenAI(in.BaseURL, in)
                                           : generateRoutedCodex(GatewayAPIBaseURL(in.BaseURL), in);
  // Set only here, so calling a shape directly leaves CatalogJSON empty.
  if (in.Catalog) out.CatalogJSON = in.Catalog->Content;
  return out;
}

CodexOutput generateOpenAI(std::string_view baseURL, const Inputs& in) {
  const std::string model = selectModel(in, kOpenAIModel);
  const std::string effort = SelectReasoningEffort(findModel(in, model));
  const std::string m = tomlString(model);
  const std::string path = tomlString(in.CatalogPath);

  std::vector<std::string> lines = {
      "model_provider = \"OpenAI\"",
      "model = " + m,
      "review_model = " + m,
  };
  if (!effort.empty()) lines.push_back("model_reasoning_effort = " + tomlString(effort));
  std::vector<std::string> provider = {
      "name = \"OpenAI\"",          "base_url = " + tomlString(baseURL), "wire_api = \"responses\"",
      "supports_websockets = true", "requires_openai_auth = true",
  };
  // These keys must stay above the first table header, because TOML assigns the keys after a
  // header to that table.
  lines.insert(lines.end(), {
                                "disable_response_storage = true",
                                "model_catalog_json = " + path,
                                "network_access = \"enabled\"",
                                "windows_wsl_setup_acknowledged = true",
                                "",
                                "[model_providers.OpenAI]",
                            });
  lines.insert(lines.end(), provider.begin(), provider.end());
  lines.insert(lines.end(), {"", "[features]", "goals = true"});

  CodexOutput out;
  out.Model = model;
  out.BaseURL = std::string(baseURL);
  out.ConfigTOML = joinLines(lines);

  TomlEdits& e = out.Edits;
  e.RootKeys = {{"model_provider", "\"OpenAI\""}, {"model", m}, {"review_model", m}};
  if (!effort.empty()) {
    e.RootKeys.push_back({"model_reasoning_effort", tomlString(effort)});
  } else {
    // An effort left in the existing file would otherwise carry over to the new model.
    e.RemoveKeys.push_back("model_reasoning_effort");
  }
  e.RootKeys.insert(e.RootKeys.end(), {{"disable_response_storage", "true"},
                                       {"model_catalog_json", path},
                                       {"network_access", "\"enabled\""},
                                       {"windows_wsl_setup_acknowledged", "true"}});
  e.Tables.push_back({"model_providers.OpenAI", provider});
  // Set as a single key rather than a whole table, so other features in an existing file survive.
  e.TableKeys["features"] = {{"goals", "true"}};

  out.AuthJSON = "{\n  \"OPENAI_API_KEY\": " + jsonString(in.Key) + "\n}";
  return out;
}

CodexOutput generateRoutedCodex(std::string_view apiBaseURL, const Inputs& in) {
  std::string model;
  if (auto it = DefaultModels().find(in.Platform); it != DefaultModels().end()) {
    model = selectModel(in, it->second);
  } else {
    // A platform without a default model: the catalog's first model, if any.
    model = selectModel(in, "");
  }
  // The user's model wins when the catalog lists it. The catalog's own slug
  // is written, so white space around the user's choice never reaches the file.
  if (!in.GeminiModel.empty()) {
    // Without a catalog findModel gives null, so the user's choice has no effect and the default
    // stays.
    if (const CatalogModel* chosen = findModel(in, in.GeminiModel)) model = chosen->Slug;
  }

  const std::string label = Label(in.Platform);
  const std::string m = tomlString(model);
  const std::string path = tomlString(in.CatalogPath);

  // The key is joined to the Bearer prefix before quoting, so a quote in it is escaped within the
  // one string.
  std::vector<std::string> provider = {
      "name = " + tomlString("Sub2API " + label),
      "base_url = " + tomlString(apiBaseURL),
      "http_headers = { \"Authorization\" = " + tomlString("Bearer " + in.Key) + " }",
      "wire_api = \"responses\"",
      "requires_openai_auth = false",
      "supports_websockets = false",
  };
  // The label needs commentText here because a comment has no escapes: a line feed would end it
  // and leave the rest to be read as TOML.
  std::vector<std::string> lines = {
      "# Codex CLI -> Sub2API " + commentText(label) + " group",
      "model_provider = \"sub2api\"",
      "model = " + m,
      "review_model = " + m,
      "disable_response_storage = true",
      "model_catalog_json = " + path,
      "",
      "[model_providers.sub2api]",
  };
  lines.insert(lines.end(), provider.begin(), provider.end());

  CodexOutput out;
  out.Model = model;
  out.BaseURL = std::string(apiBaseURL);
  out.ConfigTOML = joinLines(lines);
  out.Edits.RootKeys = {{"model_provider", "\"sub2api\""},
                        {"model", m},
                        {"review_model", m},
                        {"disable_response_storage", "true"},
                        {"model_catalog_json", path}};
  // This shape writes no effort, so one from an earlier configuration has to go.
  out.Edits.RemoveKeys = {"model_reasoning_effort"};
  out.Edits.Tables.push_back({"model_providers.sub2api", provider});
  return out;
}

}  // namespace gen
