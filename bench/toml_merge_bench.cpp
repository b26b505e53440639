// MergeToml on a large hand-kept config.toml (10,000 lines of profiles, MCP
// servers, arrays of tables, multi-line strings and comments) with the edits
// of both Codex shapes. The merge should take at most 50 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "core/text.hpp"
#include "gen/codex.hpp"
#include "merge/toml_merge.hpp"

namespace {

// Builds whole blocks until the count reaches wantLines, so the text can run up to 17 lines over.
// For 10000, the 6 opening lines and 556 blocks of 18 give 10014 lines. Both line counts are kept
// by hand and must follow any change to the literals.
std::string largeConfig(int wantLines) {
  std::string out =
      "# Codex settings\n"
      "model = \"o3\"  # mine\n"
      "approval_policy = \"on-request\"\n"
      "model_reasoning_effort = \"high\"\n"
      "notify = [\"notify-send\", \"Codex\"]\n\n";
  int lines = 6;
  for (int i = 0; lines < wantLines; ++i) {
    // The block holds text that only looks like syntax: brackets in a comment inside an array, a #
    // inside a string, and quotes, brackets and braces inside a multi-line string. Its profile
    // also repeats the top-level key model. All eight %d take the same index.
    out += core::Sprintf(
        "# server %d\n"
        "[mcp_servers.s%d]\n"
        "command = \"npx\"\n"
        "args = [\n"
        "  \"-y\",\n"
        "  \"server-%d\",  # [pinned]\n"
        "]\n"
        "env = { \"TOKEN\" = \"t#%d\", \"MODE\" = 'x' }\n"
        "description = \"\"\"\n"
        "Server %d: \"quotes\" and [brackets] {braces}.\n"
        "\"\"\"\n"
        "\n"
        "[profiles.p%d]\n"
        "model = \"m%d\"\n"
        "\n"
        "[[skills]]\n"
        "name = '''s%d'''\n"
        "\n",
        i, i, i, i, i, i, i, i);
    lines += 18;
  }
  return out;
}

gen::CodexOutput codexFor(const char* platform) {
  gen::Inputs in;
  in.Key = "sk-bench";
  in.Platform = platform;
  in.BaseURL = "https://relay.example/v1";
  in.CatalogPath = "C:\\Users\\me\\.codex\\codex-models.json";
  return gen::GenerateCodex(in);
}

// The text and the edits are built once, outside the timing, and every iteration merges into the
// same unchanged text.
void mergeLargeConfig(benchmark::State& state, const char* platform) {
  const std::string present = largeConfig(10000);
  const gen::CodexOutput out = codexFor(platform);
  for (auto _ : state) {
    auto merged = merge::MergeToml(present, out.ConfigTOML, out.Edits);
    if (!merged) {
      state.SkipWithError(merged.error().Message().c_str());
      break;
    }
    benchmark::DoNotOptimize(merged->data());
  }
  // The rate counts bytes of the present file, not of the merged result.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(present.size()));
}

void BM_MergeTomlOpenAI(benchmark::State& state) {
  mergeLargeConfig(state, "openai");
}
void BM_MergeTomlRouted(benchmark::State& state) {
  mergeLargeConfig(state, "gemini");
}

BENCHMARK(BM_MergeTomlOpenAI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeTomlRouted)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
