/*
 * Fills pi's provider record from the models and inputs, passing the key through PiLiteral on the
 * way.
 */
#include "gen/pi.hpp"

#include "gen/gateway_url.hpp"

namespace gen {

std::string PiLiteral(std::string_view text) {
  // "$abc" becomes "$$abc" and "!x" becomes "$!x", while "abc" and an empty text come back
  // unchanged.
  if (text.starts_with('$') || text.starts_with('!')) return "$" + std::string(text);
  return std::string(text);
}

PiOutput GeneratePi(const std::vector<std::string>& models, std::string_view defaultModel, const Inputs& in) {
  PiOutput out;
  PiProvider& p = out.Provider;
  p.Name = "quelto (Gemini)";
  p.BaseURL = GatewayAPIBaseURL(in.BaseURL);
  p.API = "openai-responses";
  p.APIKey = PiLiteral(in.Key);
  p.Models.reserve(models.size());
  for (const auto& m : models) {
    p.Models.push_back({m, m, true, {"text", "image"}, 1000000, 65536});
  }
  out.Model = std::string(defaultModel);
  return out;
}

}  // namespace gen
