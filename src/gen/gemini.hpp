// Gemini CLI's dotenv values and the rules that sort a key's models into
// Gemini chat models and pick the default one.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gen/inputs.hpp"
#include "gen/kv.hpp"

namespace gen {

struct GeminiOutput {
  /// The gateway root URL (no "/v1").
  std::string BaseURL;
  /// The default model written for Gemini CLI.
  std::string Model;
  /// GOOGLE_GEMINI_BASE_URL, GEMINI_API_KEY, GEMINI_MODEL.
  KVList Env;
};

GeminiOutput GenerateGemini(std::string_view model, const Inputs& in);

/// The names of an Env list in order, and their values.
struct NamedValues {
  std::vector<std::string> Names;
  std::map<std::string, std::string> Values;
};

NamedValues EnvValues(const GeminiOutput& out);

/// Why `model` cannot be used for chat, as a short word for its kind
/// ("生图", "向量", ...); empty when it can chat. Case-insensitive.
std::string GeminiNonChatReason(std::string_view model);

/// The trimmed names of the Gemini family that can chat, first occurrence
/// only, in input order.
std::vector<std::string> GeminiChatModels(const std::vector<std::string>& models);

/// How a Gemini model name ranks: version (-1/-1 when unreadable), tier
/// (0 pro, 1 flash, 2 lite) and whether it is a preview or experiment.
struct GeminiRank {
  int major = -1;
  int minor = -1;
  int tier = 0;
  bool preview = false;
};

GeminiRank rankGemini(std::string_view model);

/// True when `a` ranks before `b`: higher version, then lower tier, then
/// stable before preview.
bool better(const GeminiRank& a, const GeminiRank& b);

/// The best-ranked model (the earliest among equals); empty for no models.
std::string DefaultGeminiModel(const std::vector<std::string>& models);

}  // namespace gen
