// The printed plan: one block per planned change with its mode, its notes
// and, for changes that write, the new content with the key masked.
#pragma once

#include <string>
#include <string_view>

#include "cli/run.hpp"
#include "setup/prepare.hpp"

namespace cli {

/// Prints every change of `prepared` in plan order. The key is masked in the
/// bodies unless `showKey`; headers and notes are always masked.
void printPlan(const Writer& out, const setup::Prepared& prepared, std::string_view key, bool showKey);

}  // namespace cli
