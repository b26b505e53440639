/*
 * Compares two texts line by line and returns the changes with a little context. LineDiff splits
 * both texts into views, sets aside the common first and last lines, and hands only the middle to
 * matchMiddle, whose cost grows with the product of the two line counts. fold then shortens long
 * unchanged runs, and neighbouring gaps are merged into one. No text is copied, so both inputs
 * must outlive the result.
 */
#include "app/line_diff.hpp"

#include <algorithm>
#include <cstdint>

namespace app {

namespace {

// A newline ends a line and does not start another: "a\nb\n" and "a\nb" both give two lines, and
// an empty text gives none.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

using Lines = std::vector<std::string_view>;

// The middle parts a[0..n) and b[0..m) matched by a longest common
// subsequence, as ' ', '-' and '+' lines in order.
void matchMiddle(const Lines& a, size_t a0, size_t n, const Lines& b, size_t b0, size_t m,
                 std::vector<DiffLine>& out) {
  // Bounds the table below to 2001 × 2001 cells, and keeps each length small enough for uint16_t.
  if (n > kMaxMatchedLines || m > kMaxMatchedLines) {
    for (size_t i = 0; i < n; ++i) out.push_back({'-', a[a0 + i]});
    for (size_t j = 0; j < m; ++j) out.push_back({'+', b[b0 + j]});
    return;
  }
  // len[i][j]: the longest common run of a[i..n) and b[j..m).
  std::vector<uint16_t> len((n + 1) * (m + 1), 0);
  auto at = [&](size_t i, size_t j) -> uint16_t& { return len[i * (m + 1) + j]; };
  // Filled from the end, because each cell reads the next row and the next column. The extra row n
  // and column m stay 0 and stand for an exhausted side.
  for (size_t i = n; i-- > 0;) {
    for (size_t j = m; j-- > 0;) {
      at(i, j) = a[a0 + i] == b[b0 + j] ? static_cast<uint16_t>(at(i + 1, j + 1) + 1)
                                        : std::max(at(i + 1, j), at(i, j + 1));
    }
  }
  size_t i = 0;
  size_t j = 0;
  // Walks the table from the start, taking equal lines as they come. On a tie the removal goes
  // first, so a replaced line shows as '-' and then '+'.
  while (i < n || j < m) {
    if (i < n && j < m && a[a0 + i] == b[b0 + j]) {
      out.push_back({' ', a[a0 + i]});
      ++i;
      ++j;
    } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
      out.push_back({'-', a[a0 + i]});
      ++i;
    } else {
      out.push_back({'+', b[b0 + j]});
      ++j;
    }
  }
}

// Keeps `context` unchanged lines next to each change and folds the rest of
// every unchanged run into one gap line.
std::vector<DiffLine> fold(const std::vector<DiffLine>& all, size_t context) {
  std::vector<DiffLine> out;
  size_t i = 0;
  while (i < all.size()) {
    if (all[i].op != ' ') {
      out.push_back(all[i++]);
      continue;
    }
    size_t end = i;
    while (end < all.size() && all[end].op == ' ') ++end;
    // A run at the very start or end of the list has a change on one side only, so it keeps
    // context on that side alone. If there is no change at all, nothing is kept and the whole run
    // becomes a gap.
    const size_t keepHead = i == 0 ? 0 : context;
    const size_t keepTail = end == all.size() ? 0 : context;
    if (end - i <= keepHead + keepTail) {
      out.insert(out.end(), all.begin() + static_cast<std::ptrdiff_t>(i),
                 all.begin() + static_cast<std::ptrdiff_t>(end));
    } else {
      out.insert(out.end(), all.begin() + static_cast<std::ptrdiff_t>(i),
                 all.begin() + static_cast<std::ptrdiff_t>(i + keepHead));
      // With a context of 3, an unchanged run of 18 lines between two changes keeps 3 + 3 and
      // counts 12 here.
      out.push_back({'~', {}, end - i - keepHead - keepTail});
      out.insert(out.end(), all.begin() + static_cast<std::ptrdiff_t>(end - keepTail),
                 all.begin() + static_cast<std::ptrdiff_t>(end));
    }
    i = end;
  }
  return out;
}

}  // namespace

std::vector<DiffLine> LineDiff(std::string_view before, std::string_view after, size_t context) {
  const Lines a = splitLines(before);
  const Lines b = splitLines(after);
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  size_t tail = 0;
  // The bounds leave out lines already taken by the head, so no line is counted twice. For
  // "a\na\n" against "a\n" the head takes one line and the tail none.
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;

  // Only the unchanged lines next to the middle can be shown: the rest of
  // the common head and tail is counted, not listed.
  const size_t headShown = std::min(head, context);
  const size_t tailShown = std::min(tail, context);
  std::vector<DiffLine> inner;
  for (size_t k = head - headShown; k < head; ++k) inner.push_back({' ', a[k]});
  matchMiddle(a, head, a.size() - head - tail, b, head, b.size() - head - tail, inner);
  for (size_t k = a.size() - tail; k < a.size() - tail + tailShown; ++k) inner.push_back({' ', a[k]});

  std::vector<DiffLine> out;
  // Drops empty gaps and joins adjacent ones. For two equal texts of 10 lines, the head gap of 7
  // and the folded gap of 3 become a single gap of 10.
  auto add = [&](const DiffLine& l) {
    if (l.op == '~' && !out.empty() && out.back().op == '~') {
      out.back().count += l.count;
    } else if (l.op != '~' || l.count > 0) {
      out.push_back(l);
    }
  };
  add({'~', {}, head - headShown});
  for (const DiffLine& l : fold(inner, context)) add(l);
  add({'~', {}, tail - tailShown});
  return out;
}

}  // namespace app
