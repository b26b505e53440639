// Reading answers through the service client from the fake relay on
// loopback: a normal model list, and a 1 GiB answer that the client must stop
// reading at its 32 MiB bound. Run under `/usr/bin/time -v` to see that the
// peak resident size stays near the bound, not near the answer's size.
#include <benchmark/benchmark.h>

#include "api/client.hpp"
#include "fake_relay/relay.hpp"

namespace {

using namespace std::chrono_literals;

void BM_ModelList(benchmark::State& state) {
  fakerelay::Relay relay;
  if (!relay.Start()) {
    state.SkipWithError("relay did not start");
    return;
  }
  api::Client client = api::New("bench");
  for (auto _ : state) {
    auto ids = client.FetchModels(core::Context::Background().WithTimeout(10s), relay.BaseURL("default"),
                                  "sk-bench");
    if (!ids) state.SkipWithError(ids.error().Message().c_str());
    benchmark::DoNotOptimize(ids);
  }
}
BENCHMARK(BM_ModelList)->Unit(benchmark::kMillisecond);

void BM_OneGiBAnswerStopsAtTheBound(benchmark::State& state) {
  fakerelay::Relay relay;
  if (!relay.Start()) {
    state.SkipWithError("relay did not start");
    return;
  }
  fakerelay::Answer huge;
  huge.delivery = fakerelay::Delivery::Oversize;
  huge.oversizeBytes = 1ull << 30;
  relay.Set("default", fakerelay::Endpoint::Catalog, huge);
  api::Client client = api::New("bench");
  size_t kept = 0;
  for (auto _ : state) {
    auto body = client.FetchCodexCatalog(core::Context::Background().WithTimeout(60s),
                                         relay.BaseURL("default"), "sk-bench");
    if (!body) {
      state.SkipWithError(body.error().Message().c_str());
      break;
    }
    kept = body->size();
    body = std::string();  // one answer alive at a time
  }
  state.counters["kept_MiB"] = static_cast<double>(kept) / (1 << 20);
}
BENCHMARK(BM_OneGiBAnswerStopsAtTheBound)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
