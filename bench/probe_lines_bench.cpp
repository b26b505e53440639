// Wall time of probing both lines against the loopback fake relay.
//
// ProbeLines should cost next to nothing beyond the waiting it is told to do:
// with both lines answering at once the whole call is overhead; with one line
// hanging it should end one grace period after the other line's answer. The
// counter overhead_ms is the mean wall time minus that expected time (target:
// at most 30 ms). BM_ProbeLineAlone, one bare probe on the same relay, is the
// reference: most of the overhead is the request itself.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "api/client.hpp"
#include "fake_relay/relay.hpp"
#include "setup/lines.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

void probeLines(benchmark::State& state, bool cnHangs, std::chrono::milliseconds grace) {
  fakerelay::Relay relay;
  if (!relay.Start()) {
    state.SkipWithError("the fake relay did not start");
    return;
  }
  relay.Set("default", fakerelay::Endpoint::Models, fakerelay::JSON(R"({"data":[{"id":"gpt-5"}]})"));
  if (cnHangs) {
    fakerelay::Answer hang;
    hang.delivery = fakerelay::Delivery::Hang;
    relay.Set("cn", fakerelay::Endpoint::Models, hang);
  }
  setup::Lines lines = setup::DefaultLines();
  lines.Default.BaseURL = relay.BaseURL("default");
  lines.CN.BaseURL = relay.BaseURL("cn");
  lines.Grace = grace;
  api::Client client = api::New("0.1.7");

  Clock::duration total{};
  for (auto _ : state) {
    auto start = Clock::now();
    auto probes = setup::ProbeLines(core::Context::Background(), client, "sk-bench-key", lines);
    total += Clock::now() - start;
    if (!probes[0].OK || probes[1].OK != !cnHangs) state.SkipWithError("unexpected probe outcome");
    benchmark::DoNotOptimize(probes);
  }
  double meanMS =
      std::chrono::duration<double, std::milli>(total).count() / static_cast<double>(state.iterations());
  double expectedMS = cnHangs ? std::chrono::duration<double, std::milli>(grace).count() : 0;
  state.counters["overhead_ms"] = meanMS - expectedMS;
}

// The reference: one probe of one line on the same relay, no tasks, no timer.
void BM_ProbeLineAlone(benchmark::State& state) {
  fakerelay::Relay relay;
  if (!relay.Start()) {
    state.SkipWithError("the fake relay did not start");
    return;
  }
  api::Line line{"default", "默认线路", relay.BaseURL("default")};
  api::Client client = api::New("0.1.7");
  for (auto _ : state) {
    auto probe = api::ProbeLine(client, core::Context::Background(), line, "sk-bench-key", 30s);
    if (!probe.OK) state.SkipWithError("unexpected probe outcome");
    benchmark::DoNotOptimize(probe);
  }
}

// The second reference: both lines probed by two bare threads, no queue,
// no timer. ProbeLinesBothAnswer minus this is what ProbeLines itself adds.
void BM_TwoBareProbesOnThreads(benchmark::State& state) {
  fakerelay::Relay relay;
  if (!relay.Start()) {
    state.SkipWithError("the fake relay did not start");
    return;
  }
  api::Line def{"default", "默认线路", relay.BaseURL("default")};
  api::Line cn{"cn", "国内专线", relay.BaseURL("cn")};
  api::Client client = api::New("0.1.7");
  for (auto _ : state) {
    std::thread a([&] {
      benchmark::DoNotOptimize(api::ProbeLine(client, core::Context::Background(), def, "k", 30s));
    });
    std::thread b(
        [&] { benchmark::DoNotOptimize(api::ProbeLine(client, core::Context::Background(), cn, "k", 30s)); });
    a.join();
    b.join();
  }
}

void BM_ProbeLinesBothAnswer(benchmark::State& state) {
  probeLines(state, false, 8000ms);
}
void BM_ProbeLinesOneHangsGrace200ms(benchmark::State& state) {
  probeLines(state, true, 200ms);
}

BENCHMARK(BM_ProbeLineAlone)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoBareProbesOnThreads)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProbeLinesBothAnswer)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProbeLinesOneHangsGrace200ms)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
