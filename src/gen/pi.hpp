// pi's provider record for the service and the model to make its default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gen/inputs.hpp"

namespace gen {

struct PiModel {
  std::string ID;
  std::string Name;
  bool Reasoning = true;
  std::vector<std::string> Input;
  std::int64_t ContextWindow = 0;
  std::int64_t MaxTokens = 0;
};

/// Written by the pi merge as JSON members name, baseUrl, api, apiKey,
/// models, in that order.
struct PiProvider {
  std::string Name;
  std::string BaseURL;
  std::string API;
  std::string APIKey;
  std::vector<PiModel> Models;
};

struct PiOutput {
  PiProvider Provider;
  std::string Model;
};

/// The key as pi must see it: a value beginning with "$" or "!" would be
/// taken by pi as a reference to resolve rather than as the key itself, so
/// such a value gets one more leading "$", which pi reads as literal text.
std::string PiLiteral(std::string_view text);

/// One PiModel per entry of `models`; `defaultModel` becomes pi's default.
PiOutput GeneratePi(const std::vector<std::string>& models, std::string_view defaultModel, const Inputs& in);

}  // namespace gen
