// Version comparison for the update check.
//
// Versions are dotted decimal numbers, optionally with a leading "v" and a
// pre-release or build suffix ("1.0.0-beta", "0.2.0+abc") that is ignored.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace version {

/// The numeric positions of a version: blanks trimmed, one leading lower-case
/// "v" dropped, cut at the first "-", "+" or space, split at ".". A piece that
/// is not a decimal number counts as 0; the empty text gives {0}.
std::vector<int64_t> parts(std::string_view version);

/// True when `latest` is strictly greater than `current`, position by
/// position, a missing position counting as 0.
bool Newer(std::string_view latest, std::string_view current);

}  // namespace version
