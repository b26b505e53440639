// Probing one access line: one timed call of the model list.
//
// A probe answers at once whether this computer reaches the service on the
// line, whether the service accepts the key there, and which models the key
// sees. ProbeLine never fails as a call; every outcome is a LineProbe. It
// holds no shared state, so several probes may run at once on one Client.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "api/client.hpp"
#include "api/records.hpp"
#include "core/context.hpp"
#include "core/error.hpp"

namespace api {

/// Types given to failures that carry no service error record.
inline constexpr std::string_view kProbeTimeout = "timeout";
inline constexpr std::string_view kProbeNetwork = "network";
inline constexpr std::string_view kProbeInvalidResponse = "invalid_response";

struct LineProbe {
  api::Line Line;
  /// The model list was fetched and decoded.
  bool OK = false;
  /// 200 on success, the answer's status for a service error, 0 without an answer.
  int Status = 0;
  std::string Code;
  /// The service's error type, or "timeout", "network", "invalid_response".
  std::string Type;
  /// The failure worded for the user; empty on success.
  std::string Error;
  /// Wall time of the request in whole milliseconds, on success and on failure.
  int64_t LatencyMS = 0;
  std::vector<std::string> Models;

  /// One line for logs, the command-line report and the diagnostics steps.
  std::string Summary() const;
  /// The raw error of the request; nullopt on success.
  const std::optional<core::Error>& Err() const { return err_; }

 private:
  friend LineProbe ProbeLine(const Client&, const core::Context&, const api::Line&, std::string_view,
                             core::Context::Clock::duration);
  std::optional<core::Error> err_;
};

/// Fetches the model list on `line` with `key`, bounded by `timeout` (and by
/// `ctx`, which the caller may cancel earlier).
LineProbe ProbeLine(const Client& client, const core::Context& ctx, const api::Line& line,
                    std::string_view key, core::Context::Clock::duration timeout);

/// "status" is left out when 0; "code", "type" and "error" when empty; the
/// models and the raw error are never written.
void to_json(nlohmann::json& j, const LineProbe& p);

}  // namespace api
