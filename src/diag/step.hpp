// Step: one entry of the wizard's step log, which the diagnostics report
// lists so that support staff can follow what the wizard did.
#pragma once

#include <string>

namespace diag {

struct Step {
  /// What was done, in Chinese.
  std::string Name;
  bool OK = false;
  /// Result or error text (the key already masked where it came from an error).
  std::string Detail;
  /// A short upper-case code for known situations, or empty.
  std::string Code;

  bool operator==(const Step&) const = default;
};

}  // namespace diag
