// Fuzzes MergeDotenv with the Gemini CLI variables: the result ends with a
// line feed, reads (as Gemini CLI's loader reads it) as the old variables
// with ours set to our values unless the merge says it could not, and reads
// the same after merging again. The bytes before a first NUL, if any, are the
// model value.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "merge/dotenv_editor.hpp"
#include "merge/dotenv_reader.hpp"

using fuzz::check;

namespace {

gen::KVList kPairs = {
    {"GOOGLE_GEMINI_BASE_URL", "https://relay.example"},
    {"GEMINI_API_KEY", "sk-fuzz"},
    {"GEMINI_MODEL", "gemini-3-pro"},
};

bool notedUnreadable(const merge::NotedText& t) {
  return std::any_of(t.notes.begin(), t.notes.end(), [](const std::string& n) {
    return n.starts_with("按 Gemini CLI 的读法检查") != std::string::npos;
  });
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
  if (notedUnreadable(merged)) return 0;

  auto want = merge::DotenvVariables(merge::ReadDotenv(present));
  for (const auto& kv : kPairs) want[kv.Key] = kv.Value;
  check(merge::DotenvVariables(merge::ReadDotenv(merged.text)) == want);
  // A second run may join a dangling line (a lone `export`) with ours, but
  // reads the same.
  check(merge::DotenvVariables(merge::ReadDotenv(merge::MergeDotenv(merged.text, kPairs).text)) == want);
  return 0;
}
