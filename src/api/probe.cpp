/*
 * Times one model-list request and sorts its outcome into a flat record, from which the one-line
 * summary and the JSON form are built. Both forms leave out members that are zero or empty, so
 * ProbeLine fills in only what the outcome supplied.
 */
#include "api/probe.hpp"

#include <chrono>

#include <nlohmann/json.hpp>

#include "api/errors.hpp"
#include "api/humanize.hpp"
#include "core/text.hpp"

namespace api {

LineProbe ProbeLine(const Client& client, const core::Context& ctx, const api::Line& line,
                    std::string_view key, core::Context::Clock::duration timeout) {
  core::Context probeCtx = ctx.WithTimeout(timeout);
  // The steady clock is never set back, so a change of the system time during the request cannot
  // distort the latency.
  auto start = std::chrono::steady_clock::now();
  core::Result<std::vector<std::string>> models = client.FetchModels(probeCtx, line.BaseURL, key);
  auto elapsed = std::chrono::steady_clock::now() - start;
  // The timeout context has no threads of its own; cancelling it lets the
  // parent forget it at once instead of at its own end.
  probeCtx.Cancel();

  LineProbe p;
  p.Line = line;
  p.LatencyMS = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  if (models) {
    p.OK = true;
    p.Status = 200;
    p.Models = *std::move(models);
    return p;
  }
  const core::Error& err = models.error();
  p.err_ = err;
  p.Error = Humanize(err);
  // The order decides the class: a service error brings its own status, a NetError is split by
  // IsTimeout, and whatever is left, such as an HTML page answered with 200, is an invalid
  // response with Status 0.
  if (const api::Error* e = err.As<api::Error>()) {
    p.Status = e->Status;
    p.Code = e->Code;
    p.Type = e->Type;
  } else if (err.As<NetError>() != nullptr) {
    p.Type = IsTimeout(err) ? kProbeTimeout : kProbeNetwork;
  } else {
    p.Type = kProbeInvalidResponse;
  }
  return p;
}

std::string LineProbe::Summary() const {
  if (OK) return core::Sprintf("%s 200 可用（%lldms）", Line.Name.c_str(), static_cast<long long>(LatencyMS));
  std::string s = Line.Name;
  if (Status > 0) s += " " + std::to_string(Status);
  if (!Code.empty()) s += " " + Code;
  if (!Type.empty()) s += " " + Type;
  return s;
}

void to_json(nlohmann::json& j, const LineProbe& p) {
  j = nlohmann::json::object();
  j["line"] = p.Line;
  j["ok"] = p.OK;
  if (p.Status != 0) j["status"] = p.Status;
  if (!p.Code.empty()) j["code"] = p.Code;
  if (!p.Type.empty()) j["type"] = p.Type;
  if (!p.Error.empty()) j["error"] = p.Error;
  j["latency_ms"] = p.LatencyMS;
}

}  // namespace api
