// What App::Identify adds to the service's own answer time, against the
// loopback fake relay answering at once.
//
// Each iteration times App::Identify on a fresh pass (lock, state reset,
// identification, views, step log) and, as the reference, the three
// requests identification makes done the cheapest way: both model lists on
// two bare threads, then the usage answer. The counter overhead_ms is the
// mean difference (target: at most 30 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "api/client.hpp"
#include "app/app.hpp"
#include "fake_relay/relay.hpp"
#include "testsupport/temp_dir.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kKey = "sk-bench-0123456789abcdef";

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void BM_AppIdentifyOverhead(benchmark::State& state) {
  fakerelay::Relay relay;
  if (!relay.Start()) {
    state.SkipWithError("the fake relay did not start");
    return;
  }
  testsupport::TempDir home;
  app::Capabilities caps;
  caps.systemEnv = [&home]() -> core::Result<apply::Env> {
    apply::Env e;
    e.Home = home.Str();
    return e;
  };
  caps.serviceHTTP = platform::NewSystemHttpTransport(api::kClientTimeout);
  caps.lines = [&relay] {
    setup::Lines l = setup::DefaultLines();
    l.Default.BaseURL = relay.BaseURL("default");
    l.CN.BaseURL = relay.BaseURL("cn");
    return l;
  };
  auto a = app::NewApp(caps);

  api::Client client;
  client.HTTP = caps.serviceHTTP;
  client.UserAgent = "quelto-setup/0.1.7";
  const std::string def = relay.BaseURL("default"), cn = relay.BaseURL("cn");

  Clock::duration identifyTotal{}, relayTotal{};
  for (auto _ : state) {
    auto start = Clock::now();
    app::IdentifyView v = a->Identify(kKey);
    identifyTotal += Clock::now() - start;
    if (!v.ok) state.SkipWithError("identification failed");

    start = Clock::now();
    std::thread other(
        [&] { benchmark::DoNotOptimize(client.FetchModels(core::Context::Background(), cn, kKey)); });
    benchmark::DoNotOptimize(client.FetchModels(core::Context::Background(), def, kKey));
    other.join();
    benchmark::DoNotOptimize(client.FetchUsage(core::Context::Background(), def, kKey));
    relayTotal += Clock::now() - start;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["identify_ms"] = ms(identifyTotal) / n;
  state.counters["relay_ms"] = ms(relayTotal) / n;
  state.counters["overhead_ms"] = (ms(identifyTotal) - ms(relayTotal)) / n;
}

}  // namespace

BENCHMARK(BM_AppIdentifyOverhead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
