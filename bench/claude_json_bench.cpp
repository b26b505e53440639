// MergeOnboarding on a large Claude Code state file: as the planner runs it
// (edits of the present text, the file in the writer's layout), as a whole
// new text, and through the tree (the file read into the tree and written
// out again). The file comes from
// CLAUDE_JSON_BENCH_FILE (bench/claude_json_gen.py makes one); run
// bench/claude_json_compare.sh for the side-by-side comparison with node.
//
// Counters: MB_per_s of input, and peak_rss_MB of the whole process (the
// file held in memory included) as the kernel reports it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "merge/claude_merge.hpp"
#include "merge/text_encoding.hpp"

namespace {

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string data;
  in.seekg(0, std::ios::end);
  data.resize(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  return data;
}

const std::string& stateFile() {
  static const std::string text = [] {
    const char* path = std::getenv("CLAUDE_JSON_BENCH_FILE");
    if (path == nullptr || *path == '\0') {
      std::fprintf(stderr, "set CLAUDE_JSON_BENCH_FILE to a .claude.json (see bench/claude_json_gen.py)\n");
      std::exit(2);
    }
    return readFile(path);
  }();
  return text;
}

double peakRSSMB() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

template <class Merge>
void run(benchmark::State& state, const std::string& text, bool wantChanged, Merge merge) {
  for (auto _ : state) {
    auto r = merge(text);
    if (!r || r->changed != wantChanged) {
      state.SkipWithError(r ? "unexpected changed flag" : r.error().Message().c_str());
      return;
    }
    benchmark::DoNotOptimize(&*r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["file_MB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = peakRSSMB();
}

const std::string& doneFile() {
  static const std::string done = [] {
    std::string t = stateFile();
    size_t at = t.find("\"hasCompletedOnboarding\": false");
    if (at != std::string::npos) t.replace(at, 31, "\"hasCompletedOnboarding\": true");
    return t;
  }();
  return done;
}

// The flag is false; what the planner runs: the one member replaced in
// place, the file itself not copied.
void BM_EditOnboarding(benchmark::State& state) {
  run(state, stateFile(), true, [](std::string_view t) { return merge::EditOnboarding(t); });
}

// The same, with the new text made whole (one copy of the file).
void BM_MergeOnboardingRewrite(benchmark::State& state) {
  run(state, stateFile(), true, merge::MergeOnboarding);
}

// The flag is false and the tree is taken: built, and the whole file
// rendered again (any file not in the writer's layout).
void BM_MergeOnboardingTree(benchmark::State& state) {
  run(state, stateFile(), true, merge::mergeOnboardingTree);
}

// The flag is already true: nothing to edit.
void BM_EditOnboardingUnchanged(benchmark::State& state) {
  run(state, doneFile(), false, [](std::string_view t) { return merge::EditOnboarding(t); });
}

// Decoding the bytes as the planner does before merging.
void BM_DecodeStateFile(benchmark::State& state) {
  const std::string& text = stateFile();
  for (auto _ : state) {
    merge::DecodedText d = merge::Decode(text);
    benchmark::DoNotOptimize(d.text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The floor for any rewrite: a fresh buffer of the file's size, written once.
void BM_CopyFloor(benchmark::State& state) {
  const std::string& text = stateFile();
  for (auto _ : state) {
    std::string copy(text);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_EditOnboarding)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MergeOnboardingRewrite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MergeOnboardingTree)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EditOnboardingUnchanged)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DecodeStateFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
