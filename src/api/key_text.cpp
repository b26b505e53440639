#include "api/key_text.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/dotenv_string.hpp"
#include "core/json_string.hpp"
#include "core/settings.hpp"
#include "core/text.hpp"
#include "core/toml_string.hpp"

namespace api {

namespace {

bool keyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The characters NormalizeKey strips from both ends after trimming.
bool wrapperChar(char c) {
  return c == '"' || c == '\'' || c == '`' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// True for the second, third or fourth byte of a UTF-8 sequence.
bool continuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The body of the JSON string literal of `s`, in the form `escaping`.
std::string jsonBody(std::string_view s, core::JsonEscaping escaping) {
  std::string out;
  core::AppendJsonStringBody(out, s, escaping);
  return out;
}

// Every form of the key with the same form of its mask, longest first. The
// escaped forms are those of the string writers of the generated files, so a
// key written through any of them is found again. Every dotenv form but the
// one with escapes holds the raw text.
std::vector<std::pair<std::string, std::string>> keyForms(std::string_view key) {
  const std::string mask = MaskKey(key);
  std::vector<std::pair<std::string, std::string>> forms = {
      {std::string(key), mask},
      {jsonBody(key, core::JsonEscaping::HtmlSafe), jsonBody(mask, core::JsonEscaping::HtmlSafe)},
      {jsonBody(key, core::JsonEscaping::Minimal), jsonBody(mask, core::JsonEscaping::Minimal)},
      {core::EscapeTomlBasicString(key), core::EscapeTomlBasicString(mask)},
      {core::DotenvDoubleQuotedBody(key), core::DotenvDoubleQuotedBody(mask)},
  };
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& f : forms) {
    bool seen = false;
    for (const auto& o : out) seen = seen || o.first == f.first;
    if (!seen) out.push_back(std::move(f));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  return out;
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
    // Shown parts end and begin on whole characters.
    size_t head = 6;
    while (head > 0 && continuationByte(k[head])) --head;
    size_t tail = k.size() - 4;
    while (tail < k.size() && continuationByte(k[tail])) ++tail;
    std::string out(k.substr(0, head));
    out += "******";
    out += k.substr(tail);
    return out;
  }
  return std::string(k.size(), '*');
}

std::string Scrub(std::string_view text, std::string_view key) {
  std::string_view k = core::TrimSpace(key);
  if (k.size() < 8) return std::string(text);
  const auto forms = keyForms(k);
  // One pass from left to right: at each place the longest form that starts
  // there is replaced, and the replacement is never searched again.
  std::vector<size_t> next;
  for (const auto& f : forms) next.push_back(text.find(f.first));
  std::string out;
  size_t at = 0;
  while (true) {
    size_t best = std::string_view::npos;
    size_t which = 0;
    for (size_t f = 0; f < forms.size(); ++f) {
      if (next[f] != std::string_view::npos && next[f] < at) next[f] = text.find(forms[f].first, at);
      if (next[f] < best) {
        best = next[f];
        which = f;
      }
    }
    if (best == std::string_view::npos) break;
    out.append(text.substr(at, best - at));
    out += forms[which].second;
    at = best + forms[which].first.size();
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace api
