// The service's two access lines: probing them side by side, the state of
// each line for a key, the server's markups and the wording of pricing.
//
// The default line and the domestic line ("cn") are probed at the same time;
// once one of them answers successfully the other gets a grace period and is
// then cut short, so a slow line never keeps the user waiting long. Every
// record here is a plain value; ProbeLines owns its tasks only for the length
// of one call.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "api/client.hpp"
#include "api/probe.hpp"
#include "api/records.hpp"
#include "core/context.hpp"
#include "core/error.hpp"

namespace setup {

/// The two lines and their timing. Tests shorten the durations.
struct Lines {
  api::Line CN;
  api::Line Default;
  core::Context::Clock::duration CNTimeout = std::chrono::seconds(12);
  core::Context::Clock::duration DefaultTimeout = std::chrono::seconds(30);
  /// How long the other line may still take once one line answered OK.
  /// Zero or less: no grace, each line runs to its own time-out.
  core::Context::Clock::duration Grace = std::chrono::seconds(8);
};

/// A fresh copy of the lines with the configured base URLs.
Lines DefaultLines();

/// "ok", "denied" (the key's group may not use the line) or "down" (the line
/// could not be used from this computer for any other reason).
using LineState = std::string;
inline constexpr std::string_view kLineOK = "ok";
inline constexpr std::string_view kLineDenied = "denied";
inline constexpr std::string_view kLineDown = "down";

/// The server's markups for one line, added to the group ratio.
struct Markup {
  double Token = 0;
  double PerRequest = 0;
};

/// One line as offered to the user.
struct LineOption {
  api::Line Line;
  LineState State;
  api::LineProbe Probe;
  /// Present only when the usage answer lists this line.
  std::optional<setup::Markup> Markup;

  bool Available() const { return State == kLineOK; }
  std::string Pricing() const;
  /// The line costs more than the group ratio.
  bool Plus() const;
  /// The sentence shown when the line is selected; may be empty.
  std::string Tip() const;
  /// The markups in short, for the diagnostics report and the command line.
  std::string MarkupDiag() const;
};

void to_json(nlohmann::json& j, const Markup& m);
/// "markup" is left out when absent.
void to_json(nlohmann::json& j, const LineOption& o);

/// The line options of an identification and the line selected by default.
/// The identity embeds this record.
struct LineSet {
  std::vector<LineOption> Lines;
  std::string Selected;

  /// Whether the user may choose: two lines "ok", or one "ok" and one "down".
  bool LineChoice() const;
  /// The note shown instead of a choice; empty when there is a choice.
  std::string LineNote() const;
  /// The option of `key` when that line is usable; otherwise the reason in a sentence.
  core::Result<LineOption> PickLine(std::string_view key) const;
};

/// Probes both lines at once. Position 0 is the default line's probe,
/// position 1 the domestic line's. Never fails: problems are in the probes.
/// Returns once both probes have ended; a line cut short by the grace period
/// comes back as a time-out.
std::array<api::LineProbe, 2> ProbeLines(const core::Context& ctx, const api::Client& client,
                                         std::string_view key, const Lines& lines);

/// The two options, default line first, from the probes and, when present,
/// the usage answer's line list.
std::vector<LineOption> buildLineOptions(const std::optional<api::Usage>& usage, const Lines& lines,
                                         const std::array<api::LineProbe, 2>& probes);

/// The key under which the usage answer lists a line: "global" for
/// "default", "cn" for every other key.
std::string serverLineKey(std::string_view lineKey);

/// x rounded to 4 decimals, halves away from zero.
double round4(double x);
/// A markup for display: at most 4 decimals, no trailing zeros ("0.05", "1", "0").
std::string FormatMarkup(double x);
/// A ratio for display: at most 4 and at least 2 decimals ("0.30", "0.325").
std::string formatRatio(double x);
/// The pricing sentence of a line with these markups.
std::string PricingText(double tokenMarkup, double perRequestMarkup);

}  // namespace setup
