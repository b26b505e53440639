// Fuzzes MergeDotenv with the Gemini CLI variables: the result ends with a
// line feed, merges again to itself, holds each variable once, and keeps
// every line that is not an assignment of those variables, in order.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.hpp"
#include "merge/dotenv_editor.hpp"

namespace {

const gen::KVList kPairs = {
    {"GOOGLE_GEMINI_BASE_URL", "https://relay.example"},
    {"GEMINI_API_KEY", "sk-fuzz"},
    {"GEMINI_MODEL", "gemini-3-pro"},
};

void check(bool ok) {
  if (!ok) std::abort();
}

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view present(reinterpret_cast<const char*>(data), size);
  auto merged = merge::MergeDotenv(present, kPairs);
  check(!merged.Text.empty() && merged.Text.back() == '\n');

  auto again = merge::MergeDotenv(merged.Text, kPairs);
  check(again.Text == merged.Text && again.Notes.empty());

  std::vector<int> before(kPairs.size()), after(kPairs.size());
  check(foreignLines(splitText(present), before) == foreignLines(splitText(merged.Text), after));
  check(std::all_of(after.begin(), after.end(), [](int n) { return n == 1; }));
  check(merged.Notes.empty() == std::all_of(before.begin(), before.end(), [](int n) { return n <= 1; }));
  return 0;
}
