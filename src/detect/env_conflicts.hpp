// Environment variables that would override what the program writes.
//
// A variable set in this program's environment, in the user variables or in
// the system variables to another value than the one we write makes the
// written configuration ineffective for the clients that prefer their
// environment; the table of clients (clients/table.hpp) says which
// variables those are.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "detect/env.hpp"

namespace detect {

struct EnvConflict {
  std::string Name;
  /// Where it is set to another value, in the order "当前程序的环境变量",
  /// "用户环境变量", "系统环境变量".
  std::vector<std::string> Sources;
  /// The value from the first of those sources.
  std::string Value;
  /// The client whose configuration it overrides.
  std::string Client = "gemini";

  /// One line for logs and reports: the name and its sources, and the value
  /// only when the name does not contain "KEY" (any case), so keys never show.
  std::string Diag() const;
};

/// The variables of `names` (in that order) that are set, after trimming and
/// expanding %NAME% references in registry values, to something other than
/// `wanted` of that name (a name missing from `wanted` wants the empty value).
std::vector<EnvConflict> EnvConflicts(const Env& e, const std::vector<std::string>& names,
                                      const std::map<std::string, std::string>& wanted);

/// EnvConflicts over the variables that override `client`'s files, in the
/// order of its row in the table of clients, with `Client` set; a name missing from `wanted` conflicts with
/// any value.
std::vector<EnvConflict> ClientEnvConflicts(const Env& e, std::string_view client,
                                            const std::map<std::string, std::string>& wanted);

/// The warning for the user, one sentence per client with conflicts (Gemini
/// CLI first), naming the variables only; empty when there are no conflicts.
std::string EnvConflictMessage(const std::vector<EnvConflict>& conflicts);

}  // namespace detect
