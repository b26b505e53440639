// Scenario files of the standalone relay: which answer each line gives,
// written as JSON (the format is described in README.md beside this file).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "fake_relay/relay.hpp"

namespace fakerelay {

struct Scenario {
  int port = 0;  ///< 0: a free port
  /// Lines named in the file; the others keep WorkingLine().
  std::map<std::string, LineScenario, std::less<>> lines;
};

/// Reads a scenario document. Fails with a text naming the member at fault.
core::Result<Scenario> ParseScenario(std::string_view json);

/// Gives every line of `s` to `relay`.
void Apply(const Scenario& s, Relay& relay);

/// One request as a JSON line {"method","target","headers":[[name,value],…]}.
std::string RequestJSON(const Request& r);

}  // namespace fakerelay
