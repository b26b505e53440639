/*
 * Reduces the base URL to the gateway root and pairs it with the key as environment variables.
 */
#include "gen/antigravity.hpp"

#include "gen/gateway_url.hpp"

namespace gen {

AntigravityOutput GenerateAntigravity(const Inputs& in) {
  AntigravityOutput out;
  out.BaseURL = GatewayRootURL(in.BaseURL);
  out.Env = {{"AGY_LLM_GATEWAY_URL", out.BaseURL}, {"AGY_LLM_GATEWAY_API_KEY", in.Key}};
  return out;
}

}  // namespace gen
