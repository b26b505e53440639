// fake_relay: serves a scenario file on 127.0.0.1 until interrupted.
//
//   fake_relay [SCENARIO.json] [--log REQUESTS.jsonl]
//
// Prints the override variables for both lines, one per line, then serves
// until SIGINT or SIGTERM. With --log, each request is appended as one JSON
// line.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "fake_relay/relay.hpp"
#include "fake_relay/scenario.hpp"

namespace {

// The signal handler does nothing but set this flag; the main loop polls it and does the actual
// stopping outside the handler.
std::atomic<bool> g_stop{false};

void onSignal(int) {
  g_stop = true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scenarioPath, logPath;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A "--log" without a path after it fails this test and the next one, and so ends in the usage
    // text with exit code 2, as does a second scenario path.
    if (arg == "--log" && i + 1 < argc) {
      logPath = argv[++i];
    } else if (scenarioPath.empty() && !arg.starts_with("--")) {
      scenarioPath = arg;
    } else {
      std::fprintf(stderr, "usage: fake_relay [SCENARIO.json] [--log REQUESTS.jsonl]\n");
      return 2;
    }
  }

  fakerelay::Scenario scenario;
  if (!scenarioPath.empty()) {
    std::ifstream in(scenarioPath, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "fake_relay: cannot read %s\n", scenarioPath.c_str());
      return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = fakerelay::ParseScenario(text.str());
    if (!parsed) {
      std::fprintf(stderr, "fake_relay: %s\n", parsed.error().Message().c_str());
      return 1;
    }
    scenario = std::move(*parsed);
  }

  fakerelay::Relay relay;
  // Applied before the start so that the first request already meets the scenario.
  fakerelay::Apply(scenario, relay);
  if (auto started = relay.Start(scenario.port); !started) {
    std::fprintf(stderr, "fake_relay: %s\n", started.error().Message().c_str());
    return 1;
  }
  // Printed after Start, since the addresses contain the port that was really bound.
  std::printf("QUELTO_SETUP_DEFAULT_BASE_URL=%s\n", relay.BaseURL("default").c_str());
  std::printf("QUELTO_SETUP_CN_BASE_URL=%s\n", relay.BaseURL("cn").c_str());
  // Output to a pipe is buffered, and a program waiting for these lines would not see them without
  // the flush.
  std::fflush(stdout);

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::ofstream log;
  if (!logPath.empty()) log.open(logPath, std::ios::binary | std::ios::app);
  // Requests returns the whole record at each pass; this index marks how much is already written.
  // It stays valid because the record is not cleared here.
  size_t logged = 0;
  while (!g_stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!log.is_open()) continue;
    auto requests = relay.Requests();
    for (; logged < requests.size(); ++logged) log << fakerelay::RequestJSON(requests[logged]) << "\n";
    log.flush();
  }
  relay.Stop();
  return 0;
}
