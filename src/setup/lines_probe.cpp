// Probing both lines at once, with a grace period for the slower one.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "api/errors.hpp"
#include "api/humanize.hpp"
#include "setup/lines.hpp"

namespace setup {

namespace {

// One finished probe and the line it belongs to.
struct LineResult {
  bool isCN = false;
  api::LineProbe probe;
};

// Holds every result pushed; pushing never blocks, so a task can always
// finish even when nobody waits for it any more.
class ResultQueue {
 public:
  void Push(LineResult r) {
    {
      std::lock_guard lock(mu_);
      items_.push_back(std::move(r));
    }
    cv_.notify_one();
  }

  LineResult Pop() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return !items_.empty(); });
    LineResult r = std::move(items_.front());
    items_.pop_front();
    return r;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<LineResult> items_;
};

// Runs `fire` once after `delay` unless stopped first. Stop waits for a
// firing that has already begun.
class OneShotTimer {
 public:
  OneShotTimer(core::Context::Clock::duration delay, std::function<void()> fire)
      : thread_([this, delay, fire = std::move(fire)] {
          if (!stop_.WaitFor(delay)) fire();
        }) {}
  ~OneShotTimer() { Stop(); }
  OneShotTimer(const OneShotTimer&) = delete;
  OneShotTimer& operator=(const OneShotTimer&) = delete;

  void Stop() {
    stop_.Cancel();
    if (thread_.joinable()) thread_.join();
  }

 private:
  core::Context stop_ = core::Context::Background().WithCancel();
  std::thread thread_;
};

// The wording of a line that got no answer before it was cut short.
std::string cutShortSentence() {
  return api::Humanize(api::MakeNetError(core::ErrDeadlineExceeded()));
}

}  // namespace

std::array<api::LineProbe, 2> ProbeLines(const core::Context& ctx, const api::Client& client,
                                         std::string_view key, const Lines& lines) {
  // Index 0 is the default line, index 1 the domestic line, throughout.
  std::array<core::Context, 2> lineCtx{ctx.WithCancel(), ctx.WithCancel()};
  std::array<std::atomic<bool>, 2> cutShort{false, false};
  ResultQueue queue;

  auto probe = [&](bool isCN) {
    const api::Line& line = isCN ? lines.CN : lines.Default;
    auto timeout = isCN ? lines.CNTimeout : lines.DefaultTimeout;
    queue.Push({isCN, api::ProbeLine(client, lineCtx[isCN ? 1 : 0], line, key, timeout)});
  };
  std::thread defaultTask(probe, false);
  std::thread cnTask(probe, true);

  std::array<LineResult, 2> results;
  results[0] = queue.Pop();
  std::optional<OneShotTimer> timer;
  if (results[0].probe.OK && lines.Grace > core::Context::Clock::duration::zero()) {
    size_t other = results[0].isCN ? 0 : 1;
    timer.emplace(lines.Grace, [&cutShort, &lineCtx, other] {
      cutShort[other].store(true);
      lineCtx[other].Cancel();
    });
  }
  results[1] = queue.Pop();
  if (timer) timer->Stop();
  defaultTask.join();
  cnTask.join();

  std::array<api::LineProbe, 2> probes;
  for (LineResult& r : results) {
    size_t i = r.isCN ? 1 : 0;
    if (!r.probe.OK && cutShort[i].load() && r.probe.Status == 0) {
      r.probe.Type = api::kProbeTimeout;
      r.probe.Error = cutShortSentence();
    }
    probes[i] = std::move(r.probe);
  }
  lineCtx[0].Cancel();
  lineCtx[1].Cancel();
  return probes;
}

}  // namespace setup
