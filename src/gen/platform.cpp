/*
 * Answers platform lookups from one constant table and guesses a group's platform by sorting model
 * names into families and weighing the counts. InferPlatform asks family about each name, then
 * decides from the number of families found; only a mix of just Claude and Gemini names needs a
 * second pass over the names. The list and the map handed out by reference are built from the
 * table on first use and stay unchanged afterwards.
 */
#include "gen/platform.hpp"

#include <algorithm>
#include <array>

#include "core/text.hpp"

namespace gen {

namespace {

struct PlatformInfo {
  std::string_view id;
  std::string_view label;
  std::string_view defaultModel;
};

// Row order is the order Platforms returns. The size must match the rows: an extra row does not
// compile, and a missing one leaves a row with an empty id, which would make Valid("") true.
constexpr std::array<PlatformInfo, 9> kPlatformTable{{
    {kOpenAI, "OpenAI", "gpt-6-astra"},
    {kAnthropic, "Anthropic", "claude-sonnet-4-6"},
    {kGemini, "Gemini", "gemini-4-neon"},
    {kAntigravity, "Antigravity", "claude-sonnet-4-6"},
    {kGrok, "Grok", "grok-4.5"},
    {kDeepSeek, "DeepSeek", "deepseek-v4-pro"},
    {kKimi, "Kimi", "kimi-k2.5"},
    {kZhipu, "Zhipu", "glm-4.7"},
    {kComposite, "Composite", "gpt-6-astra"},
}};

// The pointer leads into the constant table, so it stays valid for the whole run; an unknown id
// gives null.
const PlatformInfo* findPlatform(std::string_view id) {
  for (const auto& p : kPlatformTable) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// The o-series of OpenAI: "o" followed by a digit 1 to 9 ("o3-mini", "o4").
bool isOSeries(std::string_view m) {
  return m.size() >= 2 && m[0] == 'o' && m[1] >= '1' && m[1] <= '9';
}

std::string lowerTrimmed(std::string_view s) {
  return core::ToLowerASCII(core::TrimSpace(s));
}

}  // namespace

const std::vector<Platform>& Platforms() {
  static const std::vector<Platform> all = [] {
    std::vector<Platform> v;
    for (const auto& p : kPlatformTable) v.emplace_back(p.id);
    return v;
  }();
  return all;
}

std::string Label(std::string_view platform) {
  const PlatformInfo* p = findPlatform(platform);
  return std::string(p != nullptr ? p->label : platform);
}

bool Valid(std::string_view platform) {
  return findPlatform(platform) != nullptr;
}

const std::map<Platform, std::string, std::less<>>& DefaultModels() {
  static const std::map<Platform, std::string, std::less<>> models = [] {
    std::map<Platform, std::string, std::less<>> m;
    for (const auto& p : kPlatformTable) m.emplace(p.id, p.defaultModel);
    return m;
  }();
  return models;
}

Platform family(std::string_view model) {
  const std::string m = lowerTrimmed(model);
  // Tests run on the lowered, trimmed name and the first match wins, so a name starting with
  // "claude" is Anthropic even if it also contains "-codex".
  auto starts = [&](std::string_view prefix) { return m.starts_with(prefix); };
  if (starts("claude")) return Platform(kAnthropic);
  if (starts("gpt") || starts("chatgpt") || starts("codex") || m.find("-codex") != std::string::npos ||
      isOSeries(m) || starts("dall-e") || starts("text-embedding") || starts("omni-")) {
    return Platform(kOpenAI);
  }
  if (starts("gemini") || starts("imagen")) return Platform(kGemini);
  if (starts("grok")) return Platform(kGrok);
  if (starts("deepseek")) return Platform(kDeepSeek);
  if (starts("kimi") || starts("moonshot")) return Platform(kKimi);
  if (starts("glm")) return Platform(kZhipu);
  return {};
}

bool isGemini4WithClaude55(const std::vector<std::string>& models) {
  bool gemini4 = false;
  bool claude = false;
  for (const auto& model : models) {
    const std::string m = lowerTrimmed(model);
    if (m.starts_with("claude")) {
      // One Claude name without the mark settles the answer, whatever the remaining names are.
      if (m.find("-5-5") == std::string::npos) return false;
      claude = true;
    }
    if (m.starts_with("gemini-4-")) gemini4 = true;
  }
  return gemini4 && claude;
}

PlatformInference InferPlatform(const std::vector<std::string>& models) {
  PlatformInference out;
  int total = 0;
  for (const auto& model : models) {
    Platform f = family(model);
    if (f.empty()) continue;
    ++out.counts[f];
    ++total;
  }
  if (total == 0) return out;
  if (out.counts.size() == 1) {
    out.platform = out.counts.begin()->first;
    out.confident = true;
    return out;
  }
  // Tested before the 80 % rule, so nine Claude names and one Gemini 3 name give antigravity, not
  // anthropic.
  if (out.counts.size() == 2 && out.counts.contains(Platform(kAnthropic)) &&
      out.counts.contains(Platform(kGemini))) {
    if (isGemini4WithClaude55(models)) {
      out.platform = Platform(kGemini);
      out.confident = true;
    } else {
      out.platform = Platform(kAntigravity);
    }
    return out;
  }
  // The largest family; a tie cannot reach 80 %, so which one wins a tie is moot.
  auto top = std::max_element(out.counts.begin(), out.counts.end(),
                              [](const auto& a, const auto& b) { return a.second < b.second; });
  // Compares top/total with 4/5 in whole numbers: 4 of 5 gives 20 < 20, false, so the family wins;
  // 3 of 4 gives 15 < 16, so composite.
  out.platform = top->second * 5 < total * 4 ? Platform(kComposite) : top->first;
  return out;
}

}  // namespace gen
