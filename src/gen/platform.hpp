// Group platforms and the inference of a group's platform from the names of
// the models a key can see.
//
// A platform is a plain text so that it travels unchanged through JSON
// views, the plan and the command line; the constants below are the only
// values the program itself produces.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gen {

/// A group platform identifier ("openai", "anthropic", ...), or empty when unknown.
using Platform = std::string;

inline constexpr std::string_view kOpenAI = "openai";
inline constexpr std::string_view kAnthropic = "anthropic";
inline constexpr std::string_view kGemini = "gemini";
inline constexpr std::string_view kAntigravity = "antigravity";
inline constexpr std::string_view kGrok = "grok";
inline constexpr std::string_view kDeepSeek = "deepseek";
inline constexpr std::string_view kKimi = "kimi";
inline constexpr std::string_view kZhipu = "zhipu";
inline constexpr std::string_view kComposite = "composite";

/// The nine known platforms in their fixed display order.
const std::vector<Platform>& Platforms();

/// The display label of a known platform; any other text is returned unchanged.
std::string Label(std::string_view platform);

/// True exactly for the nine known identifiers (case-sensitive).
bool Valid(std::string_view platform);

/// Platform -> default model identifier, for every known platform.
const std::map<Platform, std::string, std::less<>>& DefaultModels();

/// A client the program can configure ("codex", "claude", ...): one of the
/// identifiers of clients/table.hpp.
using Client = std::string;

/// The platform a single model name belongs to (case and surrounding white
/// space ignored), or empty when the name is not recognised. Never yields
/// "antigravity" or "composite".
Platform family(std::string_view model);

/// The outcome of InferPlatform. `counts` holds one entry per recognised
/// family (models of unrecognised names take no part) and is filled in every case.
struct PlatformInference {
  Platform platform;
  bool confident = false;
  std::map<Platform, int> counts;
};

/// Guesses a group's platform from its model names: one family is a
/// confident answer; Gemini 4 seen only with Claude 5.5 models is a confident
/// "gemini"; other Anthropic+Gemini mixes are "antigravity"; otherwise the
/// largest family when it holds at least 80 % of the recognised models, else
/// "composite" (both not confident). No recognised model gives the empty platform.
PlatformInference InferPlatform(const std::vector<std::string>& models);

/// True when the names include a "gemini-4-" model and a Claude model, and
/// every Claude model is a 5.5 one ("-5-5" in its name).
bool isGemini4WithClaude55(const std::vector<std::string>& models);

}  // namespace gen
