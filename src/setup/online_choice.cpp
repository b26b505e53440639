/*
 * Fills a Choice field by field and leaves Catalog unset, so that Prepare downloads one when Codex
 * is picked; GeminiModels stays absent outside a Gemini group.
 */
#include "setup/online_choice.hpp"

#include <utility>

namespace setup {

Choice OnlineChoice(const Identity& id, const LineOption& line, std::string key,
                    std::vector<gen::Client> clients, std::string geminiModel, bool onboarding) {
  Choice c;
  c.Key = std::move(key);
  c.Platform = id.Platform;
  c.BaseURL = line.Line.BaseURL;
  c.Clients = std::move(clients);
  c.Onboarding = onboarding;
  c.GeminiModel = std::move(geminiModel);
  if (c.Platform == gen::kGemini) c.GeminiModels = id.GeminiModels;
  return c;
}

}  // namespace setup
