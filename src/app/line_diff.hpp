// A line diff of two texts for the wizard's "查看改动": the changed lines
// with a few unchanged lines around them, longer unchanged runs folded into
// one gap line. Pure: text in, lines out.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace app {

struct DiffLine {
  /// ' ' unchanged, '-' only in the old text, '+' only in the new text,
  /// '~' a gap: `count` unchanged lines left out.
  char op = ' ';
  std::string_view text;
  size_t count = 0;

  bool operator==(const DiffLine&) const = default;
};

/// Lines are split at "\n" (a "\r" before it stays part of the line). The
/// common first and last lines are matched at once; what lies between is
/// matched line by line when both sides have at most `kMaxMatchedLines`
/// lines, else shown as all removed, then all added. The views point into
/// `before` and `after`.
std::vector<DiffLine> LineDiff(std::string_view before, std::string_view after, size_t context = 3);

inline constexpr size_t kMaxMatchedLines = 2000;

}  // namespace app
