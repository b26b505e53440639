#include "api/key_text.hpp"

#include "core/settings.hpp"
#include "core/text.hpp"

namespace api {

namespace {

bool keyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The characters NormalizeKey strips from both ends after trimming.
bool wrapperChar(char c) {
  return c == '"' || c == '\'' || c == '`' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

bool LooksLikeKey(std::string_view text) {
  std::string_view s = core::TrimSpace(text);
  const std::string& prefix = core::GetSettings().keyPrefix;
  if (!s.starts_with(prefix)) return false;
  if (s.size() < 20 || s.size() > 200) return false;
  for (char c : s) {
    if (!keyChar(c)) return false;
  }
  return true;
}

std::string NormalizeKey(std::string_view text) {
  std::string_view s = core::TrimSpace(text);
  while (!s.empty() && wrapperChar(s.front())) s.remove_prefix(1);
  while (!s.empty() && wrapperChar(s.back())) s.remove_suffix(1);
  constexpr std::string_view kBearer = "bearer ";
  if (s.size() >= kBearer.size() && core::EqualFoldASCII(s.substr(0, kBearer.size()), kBearer)) {
    s = core::TrimSpace(s.substr(kBearer.size()));
  }
  return std::string(s);
}

std::string MaskKey(std::string_view key) {
  std::string_view k = core::TrimSpace(key);
  if (k.empty()) return "(未填写)";
  if (k.size() > 12) {
    std::string out(k.substr(0, 6));
    out += "******";
    out += k.substr(k.size() - 4);
    return out;
  }
  return std::string(k.size(), '*');
}

std::string Scrub(std::string_view text, std::string_view key) {
  std::string_view k = core::TrimSpace(key);
  if (k.size() < 8) return std::string(text);
  return core::ReplaceAll(text, k, MaskKey(k));
}

}  // namespace api
