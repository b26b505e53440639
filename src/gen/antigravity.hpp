// Antigravity's two persistent user environment variables.
#pragma once

#include <string>

#include "gen/inputs.hpp"
#include "gen/kv.hpp"

namespace gen {

struct AntigravityOutput {
  /// The gateway root URL (no "/v1").
  std::string BaseURL;
  /// AGY_LLM_GATEWAY_URL, AGY_LLM_GATEWAY_API_KEY.
  KVList Env;
};

AntigravityOutput GenerateAntigravity(const Inputs& in);

}  // namespace gen
