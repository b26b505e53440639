// Fuzzes MergeDotenv with the Gemini CLI variables: the result ends with a
// line feed, merges again to itself, holds each variable once, and keeps
// every line that is not an assignment of those variables, in order. The
// bytes before a first NUL, if any, are the model value; its line reads back
// as that value.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.hpp"
#include "fuzz_check.hpp"
#include "merge/dotenv_editor.hpp"

using fuzz::check;

namespace {

gen::KVList kPairs = {
    {"GOOGLE_GEMINI_BASE_URL", "https://relay.example"},
    {"GEMINI_API_KEY", "sk-fuzz"},
    {"GEMINI_MODEL", "gemini-3-pro"},
};

bool owned(const std::string& key) {
  return std::any_of(kPairs.begin(), kPairs.end(), [&](const gen::KV& kv) { return kv.Key == key; });
}

std::vector<std::string> splitText(std::string_view text) {
  if (text.empty()) return {};
  if (text.back() == '\n') text.remove_suffix(1);
  return core::Split(text, "\n");
}

// The lines outside assignments of our variables, and how often each variable is assigned.
std::vector<std::string> foreignLines(const std::vector<std::string>& lines, std::vector<int>& counts) {
  std::vector<bool> mine(lines.size(), false);
  for (const auto& e : merge::scanDotenv(lines)) {
    if (!owned(e.key)) continue;
    for (int i = e.start; i <= e.end; ++i) mine[i] = true;
    for (size_t k = 0; k < kPairs.size(); ++k) counts[k] += kPairs[k].Key == e.key;
  }
  std::vector<std::string> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!mine[i]) out.push_back(lines[i]);
  }
  return out;
}

// The value an entry's text holds, read as a dotenv reader does: a value in
// matching quotes loses them (double quotes turn \n and \r into breaks), a
// bare one loses the blanks around it.
std::string readValue(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.size() < 2 || text.front() != text.back() || std::string_view("'\"`").find(text[0]) == text.npos) {
    return std::string(text);
  }
  std::string inner(text.substr(1, text.size() - 2));
  if (text[0] != '"') return inner;
  std::string out;
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '\\' && i + 1 < inner.size() && (inner[i + 1] == 'n' || inner[i + 1] == 'r')) {
      out += inner[++i] == 'n' ? '\n' : '\r';
    } else {
      out += inner[i];
    }
  }
  return out;
}

// A value over several lines may hold a line that reads as an assignment,
// which then is an entry of its own.
bool staysOwnEntry(std::string_view v) {
  return v.find('\n') == v.npos;
}

// Whether DotenvValue has a form that reads back as v: not when every quote
// kind occurs (double quotes then become single ones), not with a carriage
// return (readers take it for a line break), and not for a quoted value that
// ends in a backslash, whose end depends on the lines after it.
bool representable(std::string_view v) {
  auto has = [&](std::string_view what) { return v.find(what) != v.npos; };
  bool noDoubleQuotes = has("\"") || has("\n") || has("\r") || has("\\n") || has("\\r");
  if ((noDoubleQuotes && has("'") && has("`")) || has("\r")) return false;
  std::string written = merge::DotenvValue(v);
  return !(v.ends_with('\\') && !written.empty() && std::string_view("'\"`").find(written[0]) != v.npos);
}

void checkReadsBack(const std::vector<std::string>& lines, const std::string& key, const std::string& value) {
  for (const auto& e : merge::scanDotenv(lines)) {
    if (e.key != key) continue;
    std::vector<std::string> own(lines.begin() + e.start, lines.begin() + e.end + 1);
    std::string text = core::Join(own, "\n");
    auto assign = merge::parseDotenvAssign(text);
    check(assign.has_value());
    check(readValue(std::string_view(text).substr(assign->valuePos)) == value);
    return;
  }
  check(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view present = fuzz::inputText(data, size);
  std::string& model = kPairs[2].Value;
  model = "gemini-3-pro";
  if (size_t nul = present.find('\0'); nul != present.npos) {
    model.assign(present.substr(0, nul));
    present.remove_prefix(nul + 1);
  }
  auto merged = merge::MergeDotenv(present, kPairs);
  check(!merged.text.empty() && merged.text.back() == '\n');
  if (!staysOwnEntry(model)) return 0;

  auto again = merge::MergeDotenv(merged.text, kPairs);
  check(again.text == merged.text && again.notes.empty());

  std::vector<int> before(kPairs.size()), after(kPairs.size());
  check(foreignLines(splitText(present), before) == foreignLines(splitText(merged.text), after));
  check(std::all_of(after.begin(), after.end(), [](int n) { return n == 1; }));
  check(merged.notes.empty() == std::all_of(before.begin(), before.end(), [](int n) { return n <= 1; }));
  if (representable(model)) checkReadsBack(splitText(merged.text), "GEMINI_MODEL", model);
  return 0;
}
