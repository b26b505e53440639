#include "api/key_text.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "api/key_finder.hpp"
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

namespace {

// Where MaskKey's shown head ends and its shown tail begins, on whole
// characters, for a key longer than 12 bytes.
std::pair<size_t, size_t> shownParts(std::string_view k) {
  size_t head = 6;
  while (head > 0 && continuationByte(k[head])) --head;
  size_t tail = k.size() - 4;
  while (tail < k.size() && continuationByte(k[tail])) ++tail;
  return {head, tail};
}

// Shorter runs of key bytes are too common to tell a key by.
constexpr size_t kMinPiece = 12;

// What replaces a match: a whole key written in one of the forms of the
// generated files becomes the mask in that form, any other whole key the
// mask; a piece shows no more than the mask shows of the key: its head
// when the piece starts the key, its tail when it ends it.
std::string replacement(std::string_view text, std::string_view k, const KeyMatch& m,
                        const std::vector<std::pair<std::string, std::string>>& forms) {
  const std::string_view spelled = text.substr(m.begin, m.end - m.begin);
  if (m.keyBegin == 0 && m.keyEnd == k.size()) {
    for (const auto& [form, mask] : forms) {
      if (spelled == form) return mask;
    }
    return MaskKey(k);
  }
  const auto [head, tail] = shownParts(k);
  std::string out;
  if (m.keyBegin == 0) out += k.substr(0, head);
  out += "******";
  if (m.keyEnd == k.size()) out += k.substr(tail);
  return out;
}

}  // namespace

std::string MaskKey(std::string_view key) {
  std::string_view k = core::TrimSpace(key);
  if (k.empty()) return "(未填写)";
  if (k.size() > 12) {
    const auto [head, tail] = shownParts(k);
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
  const KeyFinder finder(k, kMinPiece);
  // One pass from left to right: at each place the longest match that
  // starts there is replaced, and the replacement is never searched again.
  std::string out;
  size_t copied = 0;
  std::array<bool, 256> formStart{};
  for (const auto& f : forms) formStart[static_cast<unsigned char>(f.first[0])] = true;
  for (size_t at = 0; at < text.size();) {
    if (!finder.MayStartWith(text[at]) && !formStart[static_cast<unsigned char>(text[at])]) {
      ++at;
      continue;
    }
    auto m = finder.MatchAt(text, at);
    // A form of the generated files that the finder cannot read (dotenv
    // writes a double quote as a single one) is found as it stands.
    const bool whole = m && m->keyBegin == 0 && m->keyEnd == k.size();
    for (const auto& f : forms) {
      if (text.substr(at).starts_with(f.first) && (!whole || f.first.size() > m->end - at)) {
        m = KeyMatch{at, at + f.first.size(), 0, k.size()};
        break;
      }
    }
    if (!m || m->end == at) {
      ++at;
      continue;
    }
    out.append(text.substr(copied, at - copied));
    out += replacement(text, k, *m, forms);
    at = copied = m->end;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace api
