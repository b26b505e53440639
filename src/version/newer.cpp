/*
 * Turns each version text into a list of numbers and compares two lists from the left, where the
 * first difference decides.
 */
#include "version/newer.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "core/text.hpp"

namespace version {

namespace {

// A whole piece of decimal digits, else 0 ("V1", "x", "" and overflow all count 0).
int64_t pieceValue(std::string_view piece) {
  int64_t n = 0;
  const char* end = piece.data() + piece.size();
  auto [ptr, ec] = std::from_chars(piece.data(), end, n);
  // "7x" parses as 7 but stops before the end, so it counts 0.
  if (ec != std::errc() || ptr != end) return 0;
  return n;
}

}  // namespace

std::vector<int64_t> parts(std::string_view version) {
  std::string_view v = core::TrimSpace(version);
  if (v.starts_with('v')) v.remove_prefix(1);
  // Without a suffix the search gives npos, which min turns into the full length.
  v = v.substr(0, std::min(v.size(), v.find_first_of("-+ ")));
  std::vector<int64_t> out;
  for (const std::string& piece : core::Split(v, ".")) out.push_back(pieceValue(piece));
  return out;
}

bool Newer(std::string_view latest, std::string_view current) {
  std::vector<int64_t> a = parts(latest);
  std::vector<int64_t> b = parts(current);
  size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int64_t x = i < a.size() ? a[i] : 0;
    int64_t y = i < b.size() ? b[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

}  // namespace version
