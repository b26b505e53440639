/*
 * Checks LineDiff through its visible output. A table of small texts covers context, folding,
 * moved lines and line endings by comparing the rendered form from `show`, and a second test goes
 * past the matching limit and looks at the returned lines directly.
 */
#include "app/line_diff.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

// One line per DiffLine: the op and the text, a gap as "~N".
std::string show(const std::vector<DiffLine>& lines) {
  std::string out;
  for (const auto& l : lines) {
    if (l.op == '~') {
      out += "~" + std::to_string(l.count) + "\n";
    } else {
      out += std::string(1, l.op) + std::string(l.text) + "\n";
    }
  }
  return out;
}

// Both ends are included: numbered(1, 3) is "l1\nl2\nl3\n".
std::string numbered(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "l" + std::to_string(i) + "\n";
  return s;
}

struct Case {
  const char* name;
  std::string before;
  std::string after;
  std::string want;
};

TEST(LineDiff, Cases) {
  const std::vector<Case> cases = {
      {"created", "", "a\nb\n", "+a\n+b\n"},
      {"same", "a\nb\n", "a\nb\n", "~2\n"},
      {"one line changed in the middle", numbered(1, 9), numbered(1, 4) + "new\n" + numbered(6, 9),
       "~1\n l2\n l3\n l4\n-l5\n+new\n l6\n l7\n l8\n~1\n"},
      {"added at the end keeps the context before", "a\nb\n", "a\nb\nc\n", " a\n b\n+c\n"},
      {"two changes far apart fold the run between", numbered(1, 20), "x\n" + numbered(2, 19) + "y\n",
       "-l1\n+x\n l2\n l3\n l4\n~12\n l17\n l18\n l19\n-l20\n+y\n"},
      {"a line moved is matched, not rewritten", "a\nb\nc\nd\n", "b\nc\na\nd\n", "-a\n b\n c\n+a\n d\n"},
      {"no newline at the end", "k = 1", "k = 2", "-k = 1\n+k = 2\n"},
      {"CRLF stays in the line", "a\r\nb\r\n", "a\r\nc\r\n", " a\r\n-b\r\n+c\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(LineDiff(c.before, c.after)), c.want) << c.name;
  }
}

// A middle too long to match line by line is shown whole, removed then
// added, and the long common head still folds.
TEST(LineDiff, LongMiddleIsShownWhole) {
  std::string before = numbered(1, 50);
  std::string after = numbered(1, 50);
  // The `<=` makes 2001 differing lines on each side, one more than is matched line by line.
  for (size_t i = 0; i <= kMaxMatchedLines; ++i) {
    before += "o" + std::to_string(i) + "\n";
    after += "n" + std::to_string(i) + "\n";
  }
  auto lines = LineDiff(before, after);
  // Stops the test here if the list is too short for the index 4 used below.
  ASSERT_GE(lines.size(), 4u);
  // Of the 50 common lines, 3 stay as context and 47 are folded.
  EXPECT_EQ(lines[0], (DiffLine{'~', {}, 47}));
  EXPECT_EQ(lines[4].op, '-');
  EXPECT_EQ(lines[4].text, "o0");
  EXPECT_EQ(lines.back().op, '+');
  // One gap, 3 context lines, then 2001 removed and 2001 added lines.
  EXPECT_EQ(lines.size(), 4 + 2 * (kMaxMatchedLines + 1));
}

}  // namespace
}  // namespace app
