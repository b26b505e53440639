#include "gen/gemini.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

#include "core/text.hpp"
#include "gen/gateway_url.hpp"
#include "gen/platform.hpp"

namespace gen {

namespace {

struct NonChatRule {
  std::string_view substring;
  std::string_view reason;
};

// The first match wins, so the order decides the reason: a name with both "audio" and "live"
// reports "音频". Substrings must be lower case because the name is lowered before the search.
constexpr std::array<NonChatRule, 11> kNonChatRules{{
    {"imagen", "生图"},
    {"image", "生图"},
    {"embedding", "向量"},
    {"tts", "语音合成"},
    {"audio", "音频"},
    {"live", "实时语音"},
    {"veo", "视频"},
    {"lyria", "音乐"},
    {"aqa", "问答检索"},
    {"robotics", "机器人"},
    {"computer-use", "电脑操作"},
}};

// A whole-text decimal integer (an optional sign and digits), as a version
// part must be; anything else, the empty text included, is not one.
bool parseInt(std::string_view s, int& out) {
  // from_chars takes a minus but no plus, so one plus is dropped here; "+-5" keeps its plus and
  // fails.
  if (s.starts_with('+') && !s.substr(1).starts_with('-')) s.remove_prefix(1);
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end && !s.empty();
}

}  // namespace

GeminiOutput GenerateGemini(std::string_view model, const Inputs& in) {
  GeminiOutput out;
  out.BaseURL = GatewayRootURL(in.BaseURL);
  out.Model = std::string(model);
  out.Env = {
      {"GOOGLE_GEMINI_BASE_URL", out.BaseURL}, {"GEMINI_API_KEY", in.Key}, {"GEMINI_MODEL", out.Model}};
  return out;
}

NamedValues EnvValues(const GeminiOutput& out) {
  NamedValues v;
  for (const auto& kv : out.Env) {
    // The map sorts by key, so this list alone keeps the order of Env.
    v.Names.push_back(kv.Key);
    v.Values[kv.Key] = kv.Value;
  }
  return v;
}

std::string GeminiNonChatReason(std::string_view model) {
  const std::string m = core::ToLowerASCII(model);
  for (const auto& rule : kNonChatRules) {
    if (m.find(rule.substring) != std::string::npos) return std::string(rule.reason);
  }
  return {};
}

std::vector<std::string> GeminiChatModels(const std::vector<std::string>& models) {
  std::vector<std::string> out;
  std::set<std::string, std::less<>> seen;
  for (const auto& raw : models) {
    std::string_view name = core::TrimSpace(raw);
    if (family(name) != kGemini || !GeminiNonChatReason(name).empty()) continue;
    if (!seen.emplace(name).second) continue;
    out.emplace_back(name);
  }
  return out;
}

GeminiRank rankGemini(std::string_view model) {
  const std::vector<std::string> parts = core::Split(core::ToLowerASCII(model), "-");
  GeminiRank r;
  if (parts.size() >= 2) {
    std::string_view version = parts[1];
    size_t dot = version.find('.');
    int major = 0;
    int minor = 0;
    bool ok = parseInt(version.substr(0, dot), major);
    if (ok && dot != std::string_view::npos) ok = parseInt(version.substr(dot + 1), minor);
    if (ok) {
      r.major = major;
      r.minor = minor;
    }
  }
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p == "lite") {
      r.tier = 2;
    } else if (p == "flash") {
      if (r.tier == 0) r.tier = 1;
    } else if (p == "preview" || p.starts_with("exp")) {
      r.preview = true;
    }
  }
  return r;
}

bool better(const GeminiRank& a, const GeminiRank& b) {
  if (a.major != b.major) return a.major > b.major;
  if (a.minor != b.minor) return a.minor > b.minor;
  if (a.tier != b.tier) return a.tier < b.tier;
  return !a.preview && b.preview;
}

std::string DefaultGeminiModel(const std::vector<std::string>& models) {
  if (models.empty()) return {};
  std::vector<std::pair<GeminiRank, const std::string*>> ranked;
  ranked.reserve(models.size());
  for (const auto& m : models) ranked.emplace_back(rankGemini(m), &m);
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return better(a.first, b.first); });
  return *ranked.front().second;
}

}  // namespace gen
