// Finding version numbers in program output, paths and package names.
//
// Hand-written scanners for three small patterns (first match, leftmost
// start, greedy), so that detection does not pay for building regular
// expressions on every call.
#pragma once

#include <string>
#include <string_view>

namespace detect {

/// Where "N.N.N" (three dot-separated runs of ASCII digits) starts at `s[i]`:
/// the end of each of the three runs, or all zero when there is none.
struct TripleAt {
  size_t ends[3] = {0, 0, 0};
  bool found() const { return ends[2] != 0; }
};
TripleAt tripleAt(std::string_view s, size_t i);

/// The first text like 1.2.3 followed by any letters, digits, dots, hyphens
/// and plus signs (0.130.0-alpha.1, 1.2.3+build.7); empty when there is none.
std::string findVersionText(std::string_view s);

}  // namespace detect
