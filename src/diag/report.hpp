// The diagnostics report: a plain text that the user copies and sends to the
// service's support staff. Report holds what the wizard knows; Text lays it
// out and masks the key everywhere in it.
#pragma once

#include <string>
#include <vector>

#include "core/time.hpp"
#include "diag/step.hpp"

namespace diag {

struct Report {
  std::string Version;
  /// One line describing the system (OSVersion()).
  std::string System;
  core::TimePoint Time{};
  /// The key in clear; Text masks it.
  std::string Key;
  std::string Platform;
  std::string Line;
  std::vector<std::string> Clients;
  std::vector<Step> Steps;
  std::vector<std::string> Written;
  std::string BackupDir;
  std::vector<std::string> Reminders;

  /// The report, every line ending with a line feed, with every occurrence
  /// of the key masked (api::Scrub) and the key line showing api::MaskKey.
  std::string Text() const;
};

/// "2025-03-01 14:05:09 +0800": local time with the numeric zone offset.
std::string formatReportTime(const core::LocalTime& t);

}  // namespace diag
